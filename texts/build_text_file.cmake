# Builds K_TEXT.DAT: the authoring source becomes a raw source under a
# temporary name beside strindex, strindex prepares it in place, and only a
# complete result is renamed to OUTPUT. On any failure nothing is left
# behind, not even an older OUTPUT, and the build fails.
#
# Variables: COMPILE_TEXTS, STRINDEX, SOURCE, COUNT, OUTPUT, and LOG_DIR
# for strindex's key input and report.

get_filename_component(bin_dir ${STRINDEX} DIRECTORY)
set(work_name K_TEXT.NEW)  # strindex takes a name in its own directory
set(work ${bin_dir}/${work_name})
set(keys ${LOG_DIR}/strindex_keys)
set(log ${LOG_DIR}/strindex.log)

function(give_up message)
  file(REMOVE ${work} ${keys} ${OUTPUT})
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE ${work})
execute_process(COMMAND ${COMPILE_TEXTS} ${SOURCE} ${work} ${COUNT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  give_up("compile_texts failed on ${SOURCE}")
endif()

# strindex waits for a key after its self-test: Enter lists the table and
# ends the run. With stdin not a terminal it reads its keys from there, and
# the end of that input ends it (status 1), so it can never hang.
file(WRITE ${keys} "\r")
# strindex frees nothing before it ends; in a sanitizer build that is not a
# leak worth failing the build for (the other checks stay on).
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
else()
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(COMMAND ${STRINDEX} ${work_name}
                WORKING_DIRECTORY ${bin_dir}
                INPUT_FILE ${keys}
                OUTPUT_VARIABLE out ERROR_VARIABLE out
                RESULT_VARIABLE status)
file(WRITE ${log} "${out}")
if(NOT status EQUAL 0)
  give_up("strindex failed (status ${status}) preparing ${work}; its output is in ${log}")
endif()

# A prepared file: table size, longest length, COUNT entries of 6 bytes,
# then the marker line. Anything else means the rewrite did not happen.
file(READ ${work} head HEX LIMIT 4)
string(SUBSTRING "${head}" 0 2 low)
string(SUBSTRING "${head}" 2 2 high)
math(EXPR table_size "0x${high}${low}")
math(EXPR expected "6 * ${COUNT}")
math(EXPR marker_at "4 + ${expected}")
file(READ ${work} marker OFFSET ${marker_at} LIMIT 10 HEX)
if(NOT table_size EQUAL expected OR NOT marker STREQUAL "0a2d7e323037327e2d0a")
  give_up("strindex left ${work} without the prepared layout of ${COUNT} texts")
endif()

file(REMOVE ${keys})
file(RENAME ${work} ${OUTPUT})
