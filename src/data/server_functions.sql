-- What an exam seat does on a shared server, done by the server: drawing a
-- sheet, its progress mark, the end of an expired exam and the hand-in with
-- its grading and seals. The functions run with their owner's rights; a
-- seat's login may call them and read what an exam shows, nothing more, so
-- no examinee with a database client can write a result or read an answer.
--
-- Statements are separated by lines holding only "--;". {names} are build
-- settings, filled in before the statements run; they are digits. Every
-- statement may run again on a server that has them (an upgrade renews the
-- functions by running the whole text).
--
-- The small SQL helpers are "stable" and pin no search path, so that the
-- planner inlines them into the statements that call them; only the
-- functions a seat calls run with the owner's rights and a pinned path,
-- which the helpers they call run under.

-- The sheet drawn for a participant on the server, with the standard answers
-- the seat never sees before it hands in.
create table if not exists kelvo_sheet (
    参考ID bigint not null,
    编号 bigint not null,
    抽题号 text collate "C" not null,
    试题ID bigint,
    题型 text collate "C",
    分值 double precision,
    答案 text collate "C",
    试卷名 text collate "C",
    组卷时间 text collate "C",
    primary key (参考ID, 编号)
)
--;
-- MD5 of the text's GB18030 bytes, 32 upper-case hexadecimal digits.
create or replace function kelvo_md5(p_text text) returns text
language sql stable strict parallel safe
as $kelvo$ select upper(md5(convert_to(p_text, 'GB18030'))) $kelvo$
--;
-- A double as its shortest decimal text of up to 15 significant digits.
create or replace function kelvo_number_text(p_value double precision) returns text
language sql immutable strict parallel safe
as $kelvo$
    select case when p_value = 0 then '0' else trim_scale(p_value::numeric)::text end
$kelvo$
--;
-- A number text as a plain reading of it gives: 0 for anything else.
create or replace function kelvo_read_number(p_text text) returns double precision
language plpgsql immutable parallel safe
as $kelvo$
declare
    v_text text := btrim(coalesce(p_text, ''), E' \t\n\r\f\v');
begin
    if v_text ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' then
        return v_text::double precision;
    end if;
    return 0;
end
$kelvo$
--;
-- A field as its length in characters, ":" and its text.
create or replace function kelvo_frame(p_field text) returns text
language sql immutable parallel safe
as $kelvo$ select char_length(coalesce(p_field, ''))::text || ':' || coalesce(p_field, '') $kelvo$
--;
drop function if exists kelvo_framed(text[])
--;
create or replace function kelvo_progress_seal(p_id bigint, p_exam bigint, p_drawn_at text,
                                               p_draw_id text, p_seconds bigint,
                                               p_last_saved text, p_interruptions bigint)
returns text
language sql stable parallel safe
as $kelvo$
    select kelvo_md5('{ticket_prefix}' || kelvo_frame('进度') || kelvo_frame(p_id::text)
        || kelvo_frame(p_exam::text) || kelvo_frame(p_drawn_at) || kelvo_frame(p_draw_id)
        || kelvo_frame(p_seconds::text) || kelvo_frame(p_last_saved)
        || kelvo_frame(p_interruptions::text))
$kelvo$
--;
-- The answer code of an answer value: two random digits, the first half of
-- its key, two random digits, the second half, two random digits; the empty
-- text for anything that is no answer value.
create or replace function kelvo_answer_code(p_answer text) returns text
language plpgsql volatile
as $kelvo$
declare
    v_index int := array_position(array['A', 'B', 'C', 'D', 'AB', 'AC', 'AD', 'ABC', 'ABD',
        'ACD', 'ABCD', 'BC', 'BD', 'BCD', 'CD']::text[], p_answer);
    v_key text;
begin
    if v_index is null then
        return '';
    end if;
    v_key := (array[{answer_keys}]::text[])[v_index];
    return (10 + floor(random() * 90))::int::text || left(v_key, 2)
        || (10 + floor(random() * 90))::int::text || substr(v_key, 3, 2)
        || (10 + floor(random() * 90))::int::text;
end
$kelvo$
--;
-- The pairs of a rule string in order, each with the number of its object
-- entry; one row with entry -1 when the text does not follow the grammar.
create or replace function kelvo_rule_pairs(p_rule text)
returns table(out_entry int, out_object text, out_difficulty text, out_count int)
language plpgsql immutable
as $kelvo$
declare
    c_blank constant text := E' \t\n\r\f\v\u00a0\u3000';
    v_part text;
    v_pair text;
    v_colon int;
    v_equals int;
    v_object text;
    v_count text;
    v_entry int := 0;
begin
    if p_rule is null or p_rule = '' then
        return;
    end if;
    foreach v_part in array string_to_array(p_rule, ';') loop
        continue when btrim(v_part, c_blank) = '';
        v_colon := strpos(v_part, ':');
        v_object := btrim(left(v_part, greatest(v_colon - 1, 0)), c_blank);
        if v_colon = 0 or v_object = '' then
            out_entry := -1;
            return next;
            return;
        end if;
        v_entry := v_entry + 1;
        foreach v_pair in array regexp_split_to_array(substr(v_part, v_colon + 1), ',') loop
            v_equals := strpos(v_pair, '=');
            out_difficulty := btrim(left(v_pair, greatest(v_equals - 1, 0)), c_blank);
            v_count := btrim(substr(v_pair, v_equals + 1), c_blank);
            if v_equals = 0 or out_difficulty = '' or v_count !~ '^[0-9]{1,9}$' then
                out_entry := -1;
                return next;
                return;
            end if;
            out_entry := v_entry;
            out_object := v_object;
            out_count := v_count::int;
            return next;
        end loop;
    end loop;
end
$kelvo$
--;
-- The draw jobs of a paper: one row per paper row or section and question
-- type (1 单选题, 2 判断题, 3 多选题), in table order. out_status is 'ok', or
-- 'missing' / 'tampered' in a single row.
create or replace function kelvo_paper_jobs(p_paper text)
returns table(out_status text, out_job int, out_subject text, out_type int, out_rule text,
              out_points double precision, out_created text)
language plpgsql stable
as $kelvo$
declare
    v_row record;
    v_section record;
    v_job int := 0;
    v_found boolean := false;
    v_sections boolean;
begin
    for v_row in select * from exampaper where 名称 = p_paper order by rowid loop
        v_found := true;
        if v_row.科目选项 in ('单科', '全科') then
            if kelvo_paper_seal(v_row.名称, v_row.科目选项, v_row.单选题, v_row.单选分值,
                    v_row.判断题, v_row.判断分值, v_row.多选题, v_row.多选分值, v_row.科目,
                    v_row.总题数, v_row.满分, v_row.创建时间) is distinct from v_row.备注 then
                return query select 'tampered', 0, null::text, 0, null::text, 0::float8,
                                    null::text;
                return;
            end if;
            v_job := v_job + 1;
            return query select 'ok', v_job,
                case when v_row.科目选项 = '单科' then coalesce(v_row.科目, '') else 'null' end,
                t.n, t.rule, kelvo_read_number(t.points), coalesce(v_row.创建时间, '')
                from (values (1, v_row.单选题, v_row.单选分值), (2, v_row.判断题, v_row.判断分值),
                             (3, v_row.多选题, v_row.多选分值)) as t(n, rule, points);
        elsif v_row.科目选项 = '多科' then
            v_sections := false;
            for v_section in select * from testpaper where 名称 = p_paper order by rowid loop
                v_sections := true;
                if kelvo_paper_seal(v_section.名称, v_section.科目选项, v_section.单选题,
                        v_section.单选分值, v_section.判断题, v_section.判断分值,
                        v_section.多选题, v_section.多选分值, v_section.科目, v_section.总题数,
                        v_section.满分, v_section.创建时间) is distinct from v_section.备注 then
                    return query select 'tampered', 0, null::text, 0, null::text, 0::float8,
                                        null::text;
                    return;
                end if;
                v_job := v_job + 1;
                return query select 'ok', v_job, coalesce(v_section.科目, ''), t.n, t.rule,
                    kelvo_read_number(t.points), coalesce(v_row.创建时间, '')
                    from (values (1, v_section.单选题, v_section.单选分值),
                                 (2, v_section.判断题, v_section.判断分值),
                                 (3, v_section.多选题, v_section.多选分值)) as t(n, rule, points);
            end loop;
            if not v_sections then
                return query select 'missing', 0, null::text, 0, null::text, 0::float8, null::text;
                return;
            end if;
        else
            return query select 'tampered', 0, null::text, 0, null::text, 0::float8, null::text;
            return;
        end if;
    end loop;
    if not v_found then
        return query select 'missing', 0, null::text, 0, null::text, 0::float8, null::text;
    end if;
end
$kelvo$
--;
create or replace function kelvo_paper_seal(p_name text, p_mode text, p_single text, p_single_points text,
                                 p_judge text, p_judge_points text, p_multi text,
                                 p_multi_points text, p_subject text, p_total bigint,
                                 p_full text, p_created text)
returns text
language sql stable parallel safe
as $kelvo$
    select kelvo_md5(coalesce(p_name, '') || coalesce(p_mode, '') || coalesce(p_single, '')
        || coalesce(p_single_points, '') || coalesce(p_judge, '') || coalesce(p_judge_points, '')
        || coalesce(p_multi, '') || coalesce(p_multi_points, '') || coalesce(p_subject, '')
        || coalesce(p_total::text, '') || coalesce(p_full, '') || coalesce(p_created, ''))
$kelvo$
--;
-- Draws the sheet of a participant who enters an exam, as the seat's draw
-- does: every rule of the paper, a question never twice for one condition,
-- grouped by type and shuffled within it, numbered 1 … n. The sheet and its
-- progress mark are kept here; the seat gets the questions without their
-- answers. out_status: 'drawn' with one row per question; else one row of
-- 'failed', 'taken', 'closed', 'elsewhere' (a started sheet of another draw),
-- 'tampered', 'missing', 'malformed', 'shortage' (out_type names the type) or
-- 'empty' (the paper drew nothing).
create or replace function kelvo_draw(p_id bigint, p_name text, p_department text, p_job text,
                           p_exam bigint, p_drawn_at text, p_draw_id text)
returns table(out_status text, out_number bigint, out_subject text, out_type text,
              out_stem text, out_a text, out_b text, out_c text, out_d text,
              out_difficulty text, out_object text, out_points double precision,
              out_picture bigint, out_question bigint)
language plpgsql volatile security definer
as $kelvo$
#variable_conflict use_column
declare
    c_types constant text[] := array['单选题', '判断题', '多选题'];
    v_person record;
    v_arrange record;
    v_mark record;
    v_job record;
    v_pair record;
    v_ids bigint[] := '{}';
    v_keys text[] := '{}';
    v_types int[] := '{}';
    v_points double precision[] := '{}';
    v_picked bigint[];
    v_created text := '';
    v_job_subjects text[] := '{}';
    v_job_types int[] := '{}';
    v_job_rules text[] := '{}';
    v_job_points double precision[] := '{}';
    v_at int;
begin
    select * into v_person from JoinExam where ID = p_id for update;
    if not found or v_person.姓名 is distinct from p_name
            or v_person.部门 is distinct from p_department or v_person.职务 is distinct from p_job
            or v_person.考试号 is distinct from p_exam then
        return query select 'failed', null::bigint, null, null, null, null, null, null, null,
                            null, null, null::float8, null::bigint, null::bigint;
        return;
    end if;
    if v_person.辅助码 is not null then
        return query select 'taken', null::bigint, null, null, null, null, null, null, null,
                            null, null, null::float8, null::bigint, null::bigint;
        return;
    end if;
    select * into v_arrange from ExamArrange where 考试号 = p_exam;
    if not found or coalesce(v_arrange.时效, '') <> '' then
        return query select 'closed', null::bigint, null, null, null, null, null, null, null,
                            null, null, null::float8, null::bigint, null::bigint;
        return;
    end if;
    select * into v_mark from ExamProgress where 参考ID = p_id;
    if found then
        if kelvo_progress_seal(v_mark.参考ID, v_mark.考试号, v_mark.抽题时间, v_mark.抽题号,
                v_mark.已用秒数, v_mark.最近保存, v_mark.中断次数) is distinct from v_mark.校验码 then
            return query select 'tampered', null::bigint, null, null, null, null, null, null,
                                null, null, null, null::float8, null::bigint, null::bigint;
            return;
        end if;
        if coalesce(v_mark.最近保存, '') <> '' and v_mark.抽题号 is distinct from p_draw_id then
            return query select 'elsewhere', null::bigint, null, null, null, null, null, null,
                                null, null, null, null::float8, null::bigint, null::bigint;
            return;
        end if;
    end if;
    -- Every rule is read before anything is drawn.
    for v_job in select * from kelvo_paper_jobs(v_arrange.试卷名称) loop
        if v_job.out_status <> 'ok' then
            return query select v_job.out_status, null::bigint, null, null, null, null, null,
                                null, null, null, null, null::float8, null::bigint,
                                null::bigint;
            return;
        end if;
        if exists (select 1 from kelvo_rule_pairs(v_job.out_rule) where out_entry < 0) then
            return query select 'malformed', null::bigint, null, c_types[v_job.out_type], null,
                                null, null, null, null, null, null, null::float8,
                                null::bigint, null::bigint;
            return;
        end if;
        v_created := v_job.out_created;
        v_job_subjects := v_job_subjects || v_job.out_subject;
        v_job_types := v_job_types || v_job.out_type;
        v_job_rules := v_job_rules || v_job.out_rule;
        v_job_points := v_job_points || v_job.out_points;
    end loop;
    for v_at in 1 .. coalesce(cardinality(v_job_types), 0) loop
        for v_pair in select * from kelvo_rule_pairs(v_job_rules[v_at]) loop
            select coalesce(array_agg(q.ID), '{}') into v_picked
            from (select question.ID from question
                  where 题型 = c_types[v_job_types[v_at]] and 对象 = v_pair.out_object
                        and 难度 = v_pair.out_difficulty
                        and (v_job_subjects[v_at] = 'null' or 科目 = v_job_subjects[v_at])
                        and question.ID <> all (array(select d.i from unnest(v_ids, v_keys) as d(i, k)
                                                      where d.k = v_job_subjects[v_at]))
                  order by random() limit v_pair.out_count) as q;
            if cardinality(v_picked) < v_pair.out_count then
                return query select 'shortage', null::bigint, null, c_types[v_job_types[v_at]],
                                    null, null, null, null, null, null, null, null::float8,
                                    null::bigint, null::bigint;
                return;
            end if;
            v_ids := v_ids || v_picked;
            v_keys := v_keys || array_fill(v_job_subjects[v_at], array[cardinality(v_picked)]);
            v_types := v_types || array_fill(v_job_types[v_at], array[cardinality(v_picked)]);
            v_points := v_points || array_fill(v_job_points[v_at], array[cardinality(v_picked)]);
        end loop;
    end loop;
    if cardinality(v_ids) = 0 then
        return query select 'empty', null::bigint, null, null, null, null, null, null, null,
                            null, null, null::float8, null::bigint, null::bigint;
        return;
    end if;
    delete from kelvo_sheet where 参考ID = p_id;
    insert into kelvo_sheet (参考ID, 编号, 抽题号, 试题ID, 题型, 分值, 答案, 试卷名, 组卷时间)
    select p_id, row_number() over (order by d.t, random()), p_draw_id, d.i, c_types[d.t], d.p,
           question.答案, coalesce(v_arrange.试卷名称, ''), v_created
    from unnest(v_ids, v_types, v_points) as d(i, t, p) join question on question.ID = d.i;
    if v_mark.参考ID is not null then
        update ExamProgress set 考试号 = p_exam, 抽题时间 = p_drawn_at, 抽题号 = p_draw_id,
            已用秒数 = 0, 最近保存 = null, 中断次数 = 0,
            校验码 = kelvo_progress_seal(p_id, p_exam, p_drawn_at, p_draw_id, 0, '', 0)
        where 参考ID = p_id;
    else
        insert into ExamProgress (参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 最近保存, 中断次数,
                                  校验码)
        values (p_id, p_exam, p_drawn_at, p_draw_id, 0, null, 0,
                kelvo_progress_seal(p_id, p_exam, p_drawn_at, p_draw_id, 0, '', 0));
    end if;
    return query
    select 'drawn', s.编号, q.科目, q.题型, q.题干, q.a, q.b, q.c, q.d, q.难度, q.对象, s.分值,
           q.图片, s.试题ID
    from kelvo_sheet s join question q on q.ID = s.试题ID
    where s.参考ID = p_id order by s.编号;
end
$kelvo$
--;
-- The progress mark of a drawn sheet when the seat enters it again: as the
-- seat writes it on a file. 'written', 'conflict' (the mark or the server's
-- sheet is of another, started draw), 'tampered' or 'failed'.
create or replace function kelvo_write_mark(p_id bigint, p_exam bigint, p_drawn_at text, p_draw_id text,
                                 p_seconds bigint, p_last_saved text, p_interruptions bigint)
returns text
language plpgsql volatile security definer
as $kelvo$
declare
    v_mark record;
    v_seconds bigint := p_seconds;
    v_saved text := nullif(p_last_saved, '');
begin
    perform 1 from JoinExam where ID = p_id for update;
    if not found or coalesce(p_draw_id, '') = '' or p_seconds < 0 or p_interruptions < 0 then
        return 'failed';
    end if;
    if exists (select 1 from kelvo_sheet where 参考ID = p_id and 抽题号 <> p_draw_id) then
        return 'conflict';
    end if;
    select * into v_mark from ExamProgress where 参考ID = p_id;
    if not found then
        insert into ExamProgress (参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 最近保存, 中断次数,
                                  校验码)
        values (p_id, p_exam, p_drawn_at, p_draw_id, v_seconds, v_saved, p_interruptions,
                kelvo_progress_seal(p_id, p_exam, p_drawn_at, p_draw_id, v_seconds, v_saved,
                                    p_interruptions));
        return 'written';
    end if;
    if kelvo_progress_seal(v_mark.参考ID, v_mark.考试号, v_mark.抽题时间, v_mark.抽题号,
            v_mark.已用秒数, v_mark.最近保存, v_mark.中断次数) is distinct from v_mark.校验码
            or coalesce(v_mark.抽题号, '') = '' or v_mark.已用秒数 < 0 or v_mark.中断次数 < 0 then
        return 'tampered';
    end if;
    if v_mark.抽题号 = p_draw_id then
        v_seconds := greatest(v_mark.已用秒数, p_seconds);
        -- A started exam never goes back to its rules.
        if coalesce(v_mark.最近保存, '') <> '' and v_saved is null then
            v_saved := v_mark.最近保存;
        end if;
    elsif coalesce(v_mark.最近保存, '') <> '' then
        return 'conflict';
    end if;
    update ExamProgress set 考试号 = p_exam, 抽题时间 = p_drawn_at, 抽题号 = p_draw_id,
        已用秒数 = v_seconds, 最近保存 = v_saved, 中断次数 = p_interruptions,
        校验码 = kelvo_progress_seal(p_id, p_exam, p_drawn_at, p_draw_id, v_seconds, v_saved,
                                     p_interruptions)
    where 参考ID = p_id;
    return 'written';
end
$kelvo$
--;
-- A progress save: raises the time used of the mark of this draw and notes
-- when it was saved. 'written', 'conflict', 'tampered' or 'failed'.
create or replace function kelvo_save_progress(p_id bigint, p_draw_id text, p_seconds bigint,
                                    p_saved_at text)
returns text
language plpgsql volatile security definer
as $kelvo$
declare
    v_mark record;
    v_seconds bigint;
begin
    select * into v_mark from ExamProgress where 参考ID = p_id for update;
    if not found then
        return 'conflict';
    end if;
    if kelvo_progress_seal(v_mark.参考ID, v_mark.考试号, v_mark.抽题时间, v_mark.抽题号,
            v_mark.已用秒数, v_mark.最近保存, v_mark.中断次数) is distinct from v_mark.校验码
            or coalesce(v_mark.抽题号, '') = '' or v_mark.已用秒数 < 0 or v_mark.中断次数 < 0 then
        return 'tampered';
    end if;
    if coalesce(p_draw_id, '') = '' or v_mark.抽题号 <> p_draw_id then
        return 'conflict';
    end if;
    v_seconds := greatest(v_mark.已用秒数, p_seconds);
    update ExamProgress set 已用秒数 = v_seconds, 最近保存 = p_saved_at,
        校验码 = kelvo_progress_seal(v_mark.参考ID, v_mark.考试号, v_mark.抽题时间, v_mark.抽题号,
                                     v_seconds, p_saved_at, v_mark.中断次数)
    where 参考ID = p_id;
    return 'written';
end
$kelvo$
--;
-- Ends an open exam whose end has passed, as read by the seat: only while
-- the row is still that open exam and its seal holds. True when it ended it.
create or replace function kelvo_end_exam(p_exam bigint, p_name text, p_start text, p_end text)
returns boolean
language plpgsql volatile security definer
as $kelvo$
begin
    update ExamArrange set 时效 = '结束', 备注 = kelvo_md5(p_name || p_start || p_end || '结束')
    where 考试号 = p_exam and 考试名称 = p_name and 开始时间 = p_start and 结束时间 = p_end
          and (时效 is null or 时效 = '') and 备注 = kelvo_md5(p_name || p_start || p_end);
    return found;
end
$kelvo$
--;
-- The hand-in: grades the answers (p_answers, one per question in number
-- order, joined by ",") against the sheet drawn here and records the result
-- with its seals, the kept answers, the taken mark and the exam's count
-- code, under the writers' lock of the personnel tables. out_status
-- 'recorded' with the score, the verdict and the answer codes of the sheet
-- (joined by ","), for the seat's review; 'taken' or 'failed' otherwise.
create or replace function kelvo_hand_in(p_id bigint, p_name text, p_department text, p_job text,
                              p_exam bigint, p_draw_id text, p_answers text, p_exam_time text,
                              p_time_used text)
returns table(out_status text, out_score double precision, out_passed boolean, out_codes text)
language plpgsql volatile security definer
as $kelvo$
declare
    v_person record;
    v_arrange record;
    v_question record;
    v_answers text[] := regexp_split_to_array(coalesce(p_answers, ''), ',');
    v_count int;
    v_paper text;
    v_created text;
    v_pass_text text;
    v_pass double precision;
    v_score double precision := 0;
    v_passed boolean;
    v_taken bigint;
    v_result bigint;
    v_coded text;
    v_pass_code bigint;
    v_codes text[] := '{}';
    v_given double precision[] := '{}';
    v_right boolean[] := '{}';
    v_code text;
    v_answer text;
    v_correct boolean;
begin
    -- Grading needs no lock: the writers' lock is taken for the writes only.
    select * into v_person from JoinExam where ID = p_id;
    if not found or v_person.姓名 is distinct from p_name
            or v_person.部门 is distinct from p_department or v_person.职务 is distinct from p_job
            or (p_exam <> 0 and v_person.考试号 is distinct from p_exam) then
        return query select 'failed', 0::float8, false, ''::text;
        return;
    end if;
    if v_person.辅助码 is not null then
        return query select 'taken', 0::float8, false, ''::text;
        return;
    end if;
    select count(*), min(试卷名), min(组卷时间) into v_count, v_paper, v_created
    from kelvo_sheet where 参考ID = p_id and 抽题号 = p_draw_id;
    select * into v_arrange from ExamArrange where 考试号 = v_person.考试号;
    v_pass_text := btrim(coalesce(v_arrange.合格分数, ''), E' \t\n\r\f\v');
    if v_count = 0 or cardinality(v_answers) <> v_count or v_arrange.考试号 is null
            or v_pass_text !~ '^[0-9]{0,9}(\.[0-9]*)?$' then
        return query select 'failed', 0::float8, false, ''::text;
        return;
    end if;
    v_pass := kelvo_read_number(v_pass_text);
    for v_question in select * from kelvo_sheet where 参考ID = p_id order by 编号 loop
        v_answer := coalesce(v_answers[v_question.编号::int], '');
        v_code := kelvo_answer_code(v_question.答案);
        v_correct := v_answer <> '' and v_code <> '' and v_answer = v_question.答案;
        v_codes := v_codes || v_code;
        v_right := v_right || v_correct;
        v_given := v_given || (case when v_correct then v_question.分值 else 0 end);
        if v_correct then
            v_score := v_score + v_question.分值;
        end if;
    end loop;
    -- Scores are sums of one-decimal points: a sum that should equal the
    -- pass mark must not fail it by a rounding error.
    v_passed := v_score + 1e-9 >= v_pass;
    -- The next 编号, the count code and the taken mark are read and written
    -- under the writers' lock; the row may have changed while grading.
    perform pg_advisory_xact_lock({lock_class}, 1);
    select * into v_person from JoinExam where ID = p_id for update;
    if not found or v_person.姓名 is distinct from p_name
            or v_person.部门 is distinct from p_department or v_person.职务 is distinct from p_job
            or (p_exam <> 0 and v_person.考试号 is distinct from p_exam) then
        return query select 'failed', 0::float8, false, ''::text;
        return;
    end if;
    if v_person.辅助码 is not null then
        return query select 'taken', 0::float8, false, ''::text;
        return;
    end if;
    if (select count(*) from kelvo_sheet where 参考ID = p_id and 抽题号 = p_draw_id) <> v_count then
        return query select 'failed', 0::float8, false, ''::text;
        return;
    end if;
    v_taken := p_id + {taken_addend};
    update JoinExam set 辅助码 = v_taken,
        备注 = kelvo_md5(coalesce(姓名, '') || coalesce(考试号, 0)::text
                         || coalesce(数字码, 0)::text || v_taken::text)
    where ID = p_id and 辅助码 is null;
    v_coded := to_char(v_score * {score_multiplier} + {score_addend}, 'FM999999999999990.0');
    insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, 判断码, 考试名称, 考试用时,
                           考试时间, 组卷时间)
    values (coalesce((select coalesce(编号, 0) from ExamScore order by ID desc limit 1), 0) + 1,
            v_person.姓名, v_person.部门, v_person.职务, v_person.考试号, v_person.eid, v_paper,
            v_coded, v_arrange.考试名称, p_time_used, p_exam_time, v_created)
    returning ID into v_result;
    v_pass_code := case when v_passed then {pass_addend} + v_result
                        else {pass_addend} - v_result end;
    update ExamScore set 数字码 = v_pass_code,
        "32位码" = kelvo_md5('{result_prefix}' || v_coded || coalesce(v_person.姓名, '')
            || v_result::text || coalesce(v_person.部门, '') || coalesce(v_person.职务, '')
            || coalesce(v_paper, '') || coalesce(v_created, '') || coalesce(v_arrange.考试名称, '')
            || coalesce(p_exam_time, '') || coalesce(p_time_used, '') || v_pass_code::text)
    where ID = v_result;
    insert into ExamAnswer (成绩ID, 题序, 题数, 试题ID, 题型, 编码号, 分值, 答题, 正误, 得分, 备注)
    select v_result, s.编号, v_count, s.试题ID, s.题型, v_codes[s.编号::int],
           kelvo_number_text(s.分值), coalesce(v_answers[s.编号::int], ''),
           case when v_right[s.编号::int] then 1 else 0 end, kelvo_number_text(v_given[s.编号::int]),
           kelvo_md5('{result_prefix}' || v_result::text || s.编号::text || v_count::text
               || coalesce(s.试题ID::text, '') || coalesce(s.题型, '') || v_codes[s.编号::int]
               || kelvo_number_text(s.分值) || coalesce(v_answers[s.编号::int], '')
               || case when v_right[s.编号::int] then '1' else '0' end
               || kelvo_number_text(v_given[s.编号::int]))
    from kelvo_sheet s where s.参考ID = p_id;
    update ExamArrange set 保存码 = kelvo_md5(coalesce(考试名称, '') || '{count_text}'
        || (select count(*) from JoinExam where 考试号 = v_person.考试号
                                              and 辅助码 is not null)::text)
    where 考试号 = v_person.考试号;
    delete from kelvo_sheet where 参考ID = p_id;
    return query select 'recorded', v_score, v_passed, array_to_string(v_codes, ',');
end
$kelvo$
--;
-- Only the roles of Kelvo's grants may call what writes.
revoke execute on function kelvo_draw(bigint, text, text, text, bigint, text, text),
    kelvo_write_mark(bigint, bigint, text, text, bigint, text, bigint),
    kelvo_save_progress(bigint, text, bigint, text),
    kelvo_end_exam(bigint, text, text, text),
    kelvo_hand_in(bigint, text, text, text, bigint, text, text, text, text) from public
--;
-- The functions see Kelvo's tables and nothing a caller puts before them.
do $kelvo$
declare
    v_function text;
begin
    foreach v_function in array array[
            'kelvo_draw(bigint, text, text, text, bigint, text, text)',
            'kelvo_write_mark(bigint, bigint, text, text, bigint, text, bigint)',
            'kelvo_save_progress(bigint, text, bigint, text)',
            'kelvo_end_exam(bigint, text, text, text)',
            'kelvo_hand_in(bigint, text, text, text, bigint, text, text, text, text)']
    loop
        execute format('alter function %s set search_path = %I, pg_temp', v_function,
                       current_schema());
    end loop;
end
$kelvo$
--;
-- Where the roles of Kelvo's grants exist already (the server is being
-- upgraded by its owner), the seats get the functions and lose the rights
-- to write tables and read answers that earlier versions gave them.
do $kelvo$
begin
    if exists (select 1 from pg_roles where rolname = 'kelvo_seat')
            and exists (select 1 from pg_roles where rolname = 'kelvo_admin') then
        grant select, insert, update, delete on kelvo_sheet to kelvo_admin;
        grant execute on function kelvo_draw(bigint, text, text, text, bigint, text, text),
            kelvo_write_mark(bigint, bigint, text, text, bigint, text, bigint),
            kelvo_save_progress(bigint, text, bigint, text),
            kelvo_end_exam(bigint, text, text, text),
            kelvo_hand_in(bigint, text, text, text, bigint, text, text, text, text)
            to kelvo_seat, kelvo_admin;
        revoke insert, update, delete on examscore, examanswer, joinexam, examprogress,
            examarrange, question from kelvo_seat;
        revoke select on question, examscore, examanswer from kelvo_seat;
    end if;
exception when insufficient_privilege then
    raise notice 'the seats'' rights are renewed by kelvo-roles.sql';
end
$kelvo$
