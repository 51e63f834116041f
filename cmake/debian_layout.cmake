# What a Debian package does otherwise than a plain install, done by cpack to the staged installation before it packs it.
#
# The program goes in /usr/games (it still finds its data at
# ../share/zaldor), the manual page is compressed, and the package carries
# its own changelog, compressed too.
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/zaldor)
list(FILTER programs INCLUDE REGEX "/bin/zaldor$")
file(GLOB_RECURSE manual_pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/zaldor.6)
list(LENGTH programs program_count)
list(LENGTH manual_pages page_count)
if(NOT program_count EQUAL 1 OR NOT page_count EQUAL 1)
  message(FATAL_ERROR "the staged installation in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} "
                      "should hold one bin/zaldor and one zaldor.6")
endif()
get_filename_component(bin_folder ${programs} DIRECTORY)
get_filename_component(prefix ${bin_folder} DIRECTORY)
file(MAKE_DIRECTORY ${prefix}/games)
file(RENAME ${programs} ${prefix}/games/zaldor)
file(REMOVE_RECURSE ${bin_folder})
execute_process(COMMAND ${GZIP} -9nf ${manual_pages} COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${CPACK_PACKAGE_SOURCE_DIR_FOR_SCRIPTS}/dist/changelog.Debian DESTINATION ${prefix}/share/doc/zaldor)
execute_process(COMMAND ${GZIP} -9nf ${prefix}/share/doc/zaldor/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
