# Prints a DOS program's size: the file (code and constants) against its
# budget and DOS's 65280 bytes for a .COM, and its data with the BSS, which
# leave the rest of their 64 KiB segment to the heap and the stack.
# Variables: ELF, COM, BUDGET, NM.
file(SIZE ${COM} file_size)
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols)
string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] _end\n" found "${symbols}")
math(EXPR data_end "0x${CMAKE_MATCH_1}")
math(EXPR headroom "${BUDGET} - ${file_size}")
math(EXPR rest "65536 - ${data_end}")
get_filename_component(name ${COM} NAME)
message("${name}: ${file_size} bytes, budget ${BUDGET} (headroom ${headroom}); data ${data_end} bytes, ${rest} of their 64 KiB left for heap and stack")
