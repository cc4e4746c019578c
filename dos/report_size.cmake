# Prints a DOS program's size: the file, and the file with its BSS (what
# the link's budget holds), against the budget and the 64 KiB of a .COM.
# Variables: ELF, COM, BUDGET, NM.
file(SIZE ${COM} file_size)
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols)
string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] _end\n" found "${symbols}")
math(EXPR image "0x${CMAKE_MATCH_1} - 0x100")
math(EXPR headroom "${BUDGET} - ${image}")
math(EXPR rest "65536 - 256 - ${image}")
get_filename_component(name ${COM} NAME)
message("${name}: ${file_size} bytes, ${image} with its data; budget ${BUDGET} (headroom ${headroom}); ${rest} of the 64 KiB segment left for heap and stack")
