# Layering that the build enforces. Every library publishes only its own folder's headers, from
# an include root of its own in the build tree (build/include/<target>/<folder>/<header>, links to
# the sources), so a file sees exactly the headers of the libraries its target links: an include
# of a layer above, or of a library not linked, does not compile. There is no include directory
# common to all targets.

# Publishes the folder's headers (only that folder's, not its subfolders') in the target's include
# root with the given scope (PUBLIC, PRIVATE or INTERFACE). Names after the folder pick headers
# of the folder; without them every *.h of it is published.
function(dv_publish_headers target scope folder)
  if(ARGN)
    list(TRANSFORM ARGN PREPEND "${CMAKE_SOURCE_DIR}/${folder}/" OUTPUT_VARIABLE headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  endif()
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(GLOB stale "${root}/${folder}/*")
  if(stale)
    file(REMOVE ${stale})
  endif()
  file(MAKE_DIRECTORY "${root}/${folder}")
  foreach(header IN LISTS headers)
    if(NOT EXISTS "${header}")
      message(FATAL_ERROR "${target}: no header ${header}")
    endif()
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${root}/${folder}/${name}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# Links a program that takes the whole library, so that every symbol the library uses must come
# from the library itself or from what it links: a missing link dependency fails the build even
# where the programs happen to link the missing library too.
function(dv_link_check library)
  set(check ${library}_link_check)
  add_executable(${check} "${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp")
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                        "${CMAKE_BINARY_DIR}/link_checks")
endfunction()

# A folder as one static library: its *.cpp files (programs live in programs/), its headers
# published, and the link check. An empty folder is an error, not a library that quietly
# disappears together with everything built on it.
function(dv_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${folder}/")
  endif()
  add_library(${name} STATIC ${sources})
  dv_publish_headers(${name} PUBLIC ${folder})
  dv_link_check(${name})
endfunction()
