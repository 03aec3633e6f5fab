# The fixed values of the system. Every copy of Kelvo that shares data files
# must be built with the same values: they key the databases, hash the
# administrator passwords and seal the rows.

set(KELVO_DB_PASSWORD "Kv7#orvane-2026" CACHE STRING "Password that keys the three database files")
set(KELVO_SYS_ADMIN_INITIAL_PASSWORD "135790" CACHE STRING "Initial password of the system administrator (six digits)")
set(KELVO_EXAM_ADMIN_INITIAL_PASSWORD "246801" CACHE STRING "Initial password of the exam administrator (six digits)")
set(KELVO_PASSWORD_STRING_LONG "kelv" CACHE STRING "First string joined to passwords before hashing (four lower-case letters)")
set(KELVO_PASSWORD_STRING_SHORT "ox" CACHE STRING "Second string joined to passwords before hashing (two lower-case letters)")
set(KELVO_PARTICIPANT_ADDEND "357" CACHE STRING "Participant addend (three digits)")
set(KELVO_TAKEN_ADDEND "4821" CACHE STRING "Taken addend (four digits)")
set(KELVO_COUNT_TEXT "613" CACHE STRING "Count text of the result-count code (three digits)")
set(KELVO_SCORE_MULTIPLIER "7" CACHE STRING "Score multiplier (one digit, greater than 1)")
set(KELVO_SCORE_ADDEND "286" CACHE STRING "Score addend (three digits); also the result prefix")
set(KELVO_PASS_ADDEND "5173" CACHE STRING "Pass addend (four digits)")
set(KELVO_ANSWER_KEYS
    "1357;2468;3579;4680;5791;6802;7913;8024;9135;1246;2357;3468;4579;5680;6791"
    CACHE STRING "Fifteen distinct four-digit answer keys for A;B;C;D;AB;AC;AD;ABC;ABD;ACD;ABCD;BC;BD;BCD;CD")

function(kelvo_require_match name regex what)
    if(NOT "${${name}}" MATCHES "${regex}")
        message(FATAL_ERROR "${name}='${${name}}' must be ${what}")
    endif()
endfunction()

kelvo_require_match(KELVO_DB_PASSWORD "^[^\"\\\\]+$" "a non-empty text without quotes or backslashes")
kelvo_require_match(KELVO_SYS_ADMIN_INITIAL_PASSWORD "^[0-9][0-9][0-9][0-9][0-9][0-9]$" "six digits")
kelvo_require_match(KELVO_EXAM_ADMIN_INITIAL_PASSWORD "^[0-9][0-9][0-9][0-9][0-9][0-9]$" "six digits")
if(KELVO_SYS_ADMIN_INITIAL_PASSWORD STREQUAL KELVO_EXAM_ADMIN_INITIAL_PASSWORD)
    message(FATAL_ERROR "The two initial passwords must differ")
endif()
kelvo_require_match(KELVO_PASSWORD_STRING_LONG "^[a-z][a-z][a-z][a-z]$" "four lower-case letters")
kelvo_require_match(KELVO_PASSWORD_STRING_SHORT "^[a-z][a-z]$" "two lower-case letters")
kelvo_require_match(KELVO_PARTICIPANT_ADDEND "^[1-9][0-9][0-9]$" "a three-digit number")
kelvo_require_match(KELVO_TAKEN_ADDEND "^[1-9][0-9][0-9][0-9]$" "a four-digit number")
kelvo_require_match(KELVO_COUNT_TEXT "^[0-9][0-9][0-9]$" "three digits")
kelvo_require_match(KELVO_SCORE_MULTIPLIER "^[2-9]$" "one digit greater than 1")
kelvo_require_match(KELVO_SCORE_ADDEND "^[1-9][0-9][0-9]$" "a three-digit number")
kelvo_require_match(KELVO_PASS_ADDEND "^[1-9][0-9][0-9][0-9]$" "a four-digit number")

list(LENGTH KELVO_ANSWER_KEYS _key_count)
if(NOT _key_count EQUAL 15)
    message(FATAL_ERROR "KELVO_ANSWER_KEYS must hold fifteen keys")
endif()
set(_seen "")
set(KELVO_ANSWER_KEYS_INIT "")
foreach(_key IN LISTS KELVO_ANSWER_KEYS)
    if(NOT _key MATCHES "^[0-9][0-9][0-9][0-9]$")
        message(FATAL_ERROR "Answer key '${_key}' must be four digits")
    endif()
    if(_key IN_LIST _seen)
        message(FATAL_ERROR "Answer key '${_key}' is repeated")
    endif()
    list(APPEND _seen "${_key}")
    string(APPEND KELVO_ANSWER_KEYS_INIT "\"${_key}\", ")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvo_build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/kelvo_build_settings.h @ONLY)
