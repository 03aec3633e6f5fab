-- The two roles of a Kelvo exam room, and what each may do.
--
--   kelvo_admin  the administrators' PCs: everything Kelvo keeps
--   kelvo_seat   the exam seats: reads what an exam needs and writes only what
--                an examinee writes (the participant's taken mark, the result,
--                the exam's count code and its end)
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
    -- What an exam shows and the entry checks.
    grant select on examarrange, joinexam, exampaper, testpaper, question, subject,
        kelvo_setting, kelvo_picture, kelvo_version to kelvo_seat;
    -- The result, numbered after the last one.
    grant select (id, 编号) on examscore to kelvo_seat;
    grant insert on examscore to kelvo_seat;
    grant update (数字码, "32位码") on examscore to kelvo_seat;
    -- The answers kept with the result (a server made before they were kept
    -- has no such table until it is upgraded).
    if to_regclass('examanswer') is not null then
        grant select, insert, update, delete on examanswer to kelvo_admin;
        grant insert on examanswer to kelvo_seat;
    end if;
    -- The taken mark with its seal.
    grant update (辅助码, 备注) on joinexam to kelvo_seat;
    -- The progress mark of a drawn sheet, raised by the progress saves.
    grant select, insert on examprogress to kelvo_seat;
    grant update (考试号, 抽题时间, 抽题号, 已用秒数, 最近保存, 中断次数, 校验码) on examprogress
        to kelvo_seat;
    -- The count code, and the end of an exam whose time is over, with its seal.
    grant update (保存码, 时效, 备注) on examarrange to kelvo_seat;
end
$kelvo$;
