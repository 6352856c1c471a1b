# Installing the programs: separate debug files in the build, the man pages, the install rules
# (PREFIX and DESTDIR as usual) and an uninstall script.
include(GNUInstallDirs)

set(dv_programs docview advert mkdocview)

# Builds without sanitizers keep the debug information in bin/PROGRAM.debug, so that the
# programs in bin/ (and every reader mkdocview stamps from bin/docview) are the stripped size.
# Sanitizer builds keep it in place for their reports.
option(DOCVIEW_SPLIT_DEBUG "Keep the programs' debug information in separate files"
       ${dv_release_build})
if(DOCVIEW_SPLIT_DEBUG AND CMAKE_OBJCOPY AND CMAKE_READELF)
  set(stamps)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/split_debug")
  foreach(program IN LISTS dv_programs)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(stamp "${CMAKE_BINARY_DIR}/split_debug/${program}.stamp")
    add_custom_command(
      OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF}
              -DPROGRAM=$<TARGET_FILE:${program}> -DSTAMP=${stamp}
              -P "${CMAKE_SOURCE_DIR}/packaging/split_debug.cmake"
      DEPENDS ${program} "${CMAKE_SOURCE_DIR}/packaging/split_debug.cmake"
      COMMENT "Moving the debug information of ${program} into ${program}.debug"
      VERBATIM)
    list(APPEND stamps "${stamp}")
  endforeach()
  add_custom_target(split_debug ALL DEPENDS ${stamps})
endif()

# The man pages carry the project's version; installed compressed, as man reads them.
find_program(GZIP gzip REQUIRED)
set(man_pages)
foreach(page docview.1 mkdocview.1 advert.1)
  configure_file("${CMAKE_SOURCE_DIR}/man/${page}" "${CMAKE_BINARY_DIR}/man/${page}" @ONLY)
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/man/${page}.gz"
    COMMAND "${GZIP}" -9 -n -f -k "${CMAKE_BINARY_DIR}/man/${page}"
    DEPENDS "${CMAKE_BINARY_DIR}/man/${page}"
    VERBATIM)
  list(APPEND man_pages "${CMAKE_BINARY_DIR}/man/${page}.gz")
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})

foreach(program IN LISTS dv_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
endforeach()
install(FILES ${man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_SOURCE_DIR}/image/sample_document.txt" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The copyright file and the changelog (compressed, as Debian keeps it) beside the manual.
set(changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(
  OUTPUT "${changelog}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/packaging/changelog"
          "${CMAKE_BINARY_DIR}/packaging/changelog"
  COMMAND "${GZIP}" -9 -n -f "${CMAKE_BINARY_DIR}/packaging/changelog"
  DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS "${changelog}")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" "${changelog}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# A docview built for another machine (make package gives the aarch64 one), for mkdocview
# --reader to stamp documents for that machine.
set(DOCVIEW_AARCH64_READER "" CACHE FILEPATH
    "An aarch64 docview to install as share/docview/readers/docview-aarch64")
if(DOCVIEW_AARCH64_READER)
  install(PROGRAMS "${DOCVIEW_AARCH64_READER}" DESTINATION "${CMAKE_INSTALL_DATADIR}/docview/readers"
          RENAME docview-aarch64)
endif()

# What lintian would say of the static readers, each answered once here: they carry their
# libraries (ncurses, the C library) on purpose, so that they run anywhere; a static
# position-independent program looks to lintian like a shared library; the aarch64 reader is
# data for mkdocview, not a program of this machine.
# The paths are those of the package, under /usr.
set(overrides "")
foreach(program docview advert)
  string(APPEND overrides "# Static on purpose: a reader runs on systems without ncurses.\n"
         "docview: embedded-library ncurses [usr/${CMAKE_INSTALL_BINDIR}/${program}]\n"
         "# A static-pie program, not a shared library.\n"
         "docview: shared-library-lacks-prerequisites [usr/${CMAKE_INSTALL_BINDIR}/${program}]\n")
endforeach()
if(DOCVIEW_AARCH64_READER)
  set(reader "usr/${CMAKE_INSTALL_DATADIR}/docview/readers/docview-aarch64")
  string(APPEND overrides "# The aarch64 reader is data that mkdocview copies, for Arm machines.\n"
         "docview: arch-dependent-file-in-usr-share [${reader}]\n"
         "docview: binary-from-other-architecture [${reader}]\n"
         "docview: embedded-library ncurses [${reader}]\n"
         "docview: shared-library-lacks-prerequisites [${reader}]\n")
endif()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/packaging/lintian-overrides" CONTENT "${overrides}")
install(FILES "${CMAKE_BINARY_DIR}/packaging/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME docview)
