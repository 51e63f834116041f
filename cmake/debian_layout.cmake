# What a Debian package does otherwise than a plain install, done by cpack to the staged installation before it packs it.
#
# The programs go in /usr/games (the game still finds its data at
# ../share/zaldor, and the board server the game beside it), the manual
# pages are compressed, and the package carries its own changelog,
# compressed too.
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/zaldor ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/zaldor-server)
list(FILTER programs INCLUDE REGEX "/bin/zaldor(-server)?$")
file(GLOB_RECURSE manual_pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/zaldor.6 ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/zaldor-server.6)
list(LENGTH programs program_count)
list(LENGTH manual_pages page_count)
# The server is there unless the build left it out (-DZALDOR_SERVER=OFF).
if(program_count LESS 1 OR program_count GREATER 2 OR page_count LESS 1)
  message(FATAL_ERROR "the staged installation in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} "
                      "should hold bin/zaldor (and bin/zaldor-server) and their manual pages")
endif()
list(GET programs 0 first_program)
get_filename_component(bin_folder ${first_program} DIRECTORY)
get_filename_component(prefix ${bin_folder} DIRECTORY)
file(MAKE_DIRECTORY ${prefix}/games)
foreach(program ${programs})
  get_filename_component(name ${program} NAME)
  file(RENAME ${program} ${prefix}/games/${name})
endforeach()
file(REMOVE_RECURSE ${bin_folder})
foreach(page ${manual_pages})
  execute_process(COMMAND ${GZIP} -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY ${CPACK_PACKAGE_SOURCE_DIR_FOR_SCRIPTS}/dist/changelog.Debian DESTINATION ${prefix}/share/doc/zaldor)
execute_process(COMMAND ${GZIP} -9nf ${prefix}/share/doc/zaldor/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
