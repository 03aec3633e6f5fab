-- The two roles of a Kelvo exam room, and what each may do.
--
--   kelvo_admin  the administrators' PCs: everything Kelvo keeps
--   kelvo_seat   the exam seats: reads what an exam shows (never a standard
--                answer) and calls the server's functions that draw a sheet,
--                save its progress, end an expired exam and grade the hand-in;
--                it writes no table itself
--
-- Logins are made members of one of them, each with its password in libpq's
-- password file (~/.pgpass) on its PCs, never in kelvoconf.ini:
--   create role room_admin login in role kelvo_admin;  \password room_admin
--   create role room_seat login in role kelvo_seat;    \password room_seat
--
-- Run it in Kelvo's database as a role that may create roles (a superuser):
--   psql -d kelvo -f kelvo-roles.sql
-- before kelvo-setup makes the tables (it then grants on them itself) or after
-- (the grants are made here); running it again changes nothing.
do $kelvo$
begin
    begin
        if not exists (select 1 from pg_roles where rolname = 'kelvo_admin') then
            create role kelvo_admin nologin;
        end if;
        if not exists (select 1 from pg_roles where rolname = 'kelvo_seat') then
            create role kelvo_seat nologin;
        end if;
    exception
        when insufficient_privilege then
            raise notice 'kelvo_admin and kelvo_seat must be made by a role that may create roles';
        when duplicate_object or unique_violation then
            null;  -- made at the same moment by another run
    end;
    if not exists (select 1 from pg_roles where rolname = 'kelvo_admin')
            or not exists (select 1 from pg_roles where rolname = 'kelvo_seat') then
        return;
    end if;
    begin
        execute format('grant usage, create on schema %I to kelvo_admin', current_schema());
        execute format('grant usage on schema %I to kelvo_seat', current_schema());
    exception when insufficient_privilege then
        raise notice 'the schema''s owner must grant its use to kelvo_admin and kelvo_seat';
    end;
    if to_regclass('kelvo_version') is null then
        return;  -- kelvo-setup has not made the tables yet
    end if;
    grant select, insert, update, delete on lastpass, examinee, examarrange, joinexam, examscore,
        examprogress, question, subject, exampaper, testpaper, kelvo_setting, kelvo_picture,
        kelvo_version to kelvo_admin;
    execute format('grant usage, select on all sequences in schema %I to kelvo_admin',
        current_schema());
    -- A seat reads what an exam shows and the entry checks; it writes nothing
    -- itself. Rights earlier versions granted it are taken back.
    revoke all on lastpass, examinee, examarrange, joinexam, examscore, examprogress, question,
        subject, exampaper, testpaper, kelvo_setting, kelvo_picture, kelvo_version from kelvo_seat;
    grant select on examarrange, joinexam, examprogress, exampaper, testpaper, subject,
        kelvo_setting, kelvo_picture, kelvo_version to kelvo_seat;
    -- The answers kept with the result (a server made before they were kept
    -- has no such table until it is upgraded).
    if to_regclass('examanswer') is not null then
        grant select, insert, update, delete on examanswer to kelvo_admin;
        revoke all on examanswer from kelvo_seat;
    end if;
    -- Drawing, progress, the end of an expired exam and the hand-in are the
    -- server's functions, which grade on the server and write with their
    -- owner's rights (a server older than them gives the seats no way to
    -- write until it is upgraded).
    if to_regclass('kelvo_sheet') is not null then
        grant select, insert, update, delete on kelvo_sheet to kelvo_admin;
        grant execute on function
            kelvo_draw(bigint, text, text, text, bigint, text, text),
            kelvo_write_mark(bigint, bigint, text, text, bigint, text, bigint),
            kelvo_save_progress(bigint, text, bigint, text),
            kelvo_end_exam(bigint, text, text, text),
            kelvo_hand_in(bigint, text, text, text, bigint, text, text, text, text)
            to kelvo_seat, kelvo_admin;
    end if;
end
$kelvo$;
