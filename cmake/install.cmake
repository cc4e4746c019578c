# Installation: the programs and K_TEXT.DAT in one directory (kavril and
# strindex look for their files beside themselves), with links to the
# programs in the prefix's bin (listed in install_manifest.txt like the
# rest), and a man page for each program.
include(GNUInstallDirs)
# Not CMAKE_INSTALL_LIBDIR: the programs are not libraries, and the
# directory stays <prefix>/lib/kavril whatever the prefix.
set(KAVRIL_INSTALL_DIR lib/kavril)

set(kavril_programs kavril strindex)
if(TARGET explorer)
  list(APPEND kavril_programs explorer)
endif()

install(TARGETS ${kavril_programs} RUNTIME DESTINATION ${KAVRIL_INSTALL_DIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/K_TEXT.DAT DESTINATION ${KAVRIL_INSTALL_DIR})

foreach(program ${kavril_programs})
  install(CODE "
    set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin_dir}\")
    file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
         \"\${CMAKE_INSTALL_PREFIX}/${KAVRIL_INSTALL_DIR}/${program}\")
    message(STATUS \"Linking: \${bin_dir}/${program} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${bin_dir}/${program}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bin_dir}/${program}\")
  ")
endforeach()

# Man pages, compressed as Debian ships them, for the programs built.
set(kavril_man_pages "")
foreach(program ${kavril_programs})
  set(page ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
  set(compressed ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -DIN=${page} -DOUT=${compressed} -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${page} ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing the man page ${program}(1)")
  list(APPEND kavril_man_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${kavril_man_pages})
install(FILES ${kavril_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
