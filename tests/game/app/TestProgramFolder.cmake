# cmake -DFROM=<the build's program folder> -DTO=<folder> -P TestProgramFolder.cmake
# A folder of the tests' own to run the program from: a copy of the program
# and its map (the program's folder is where it finds itself, links
# followed), links to the build's data and shortcut files. Nobody plays from
# it, so no player's files an earlier version kept beside the build's program
# are ever taken over by a test's start.
file(REMOVE_RECURSE "${TO}")
file(MAKE_DIRECTORY "${TO}")
foreach(name vorns vorns.map)
  file(COPY_FILE "${FROM}/${name}" "${TO}/${name}")
endforeach()
file(GLOB shortcuts RELATIVE "${FROM}" "${FROM}/*.url")
foreach(name data ${shortcuts})
  file(CREATE_LINK "${FROM}/${name}" "${TO}/${name}" SYMBOLIC)
endforeach()
