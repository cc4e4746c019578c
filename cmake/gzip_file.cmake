# cmake -DIN=file -DOUT=file.gz -P gzip_file.cmake: IN compressed into OUT,
# without a name or time stamp in the header, so that builds are repeatable.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND gzip -n -9 -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
