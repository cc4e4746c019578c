# Installation: the programs and K_TEXT.DAT in one directory (kavril and
# strindex look for their files beside themselves), with links to the
# programs in the prefix's bin.
include(GNUInstallDirs)
set(KAVRIL_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/kavril)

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
  ")
endforeach()
