# How the programs are built outside the sanitizer and fuzzing builds: with the usual
# distribution hardening, reproducibly, and with docview and advert static.

# dv_release_build: neither a sanitizer nor a fuzzing build, so the programs are made as they
# ship (the defaults here and of the split debug files in packaging/install.cmake).
if(DOCVIEW_SANITIZE OR DOCVIEW_FUZZ)
  set(dv_release_build OFF)
else()
  set(dv_release_build ON)
endif()

# Programs that depend on nothing at run time but the kernel (and /bin/sh for printing): no
# shared libraries and no program interpreter, so that a stamped reader runs on any Linux of
# its architecture whatever C library, ncurses or loader that system has.
option(DOCVIEW_STATIC_READERS "Link docview and advert as static position-independent programs"
       ${dv_release_build})

# The same commit built in any folder gives the same bytes: no build paths in the programs or
# their debug information (the folders are named by fixed words), no times.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=docview"
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
add_link_options(-Wl,--build-id=sha1)

if(dv_release_build)
  # The compilers here make position-independent programs by default; -fPIE keeps the
  # objects fit for static-pie whatever the compiler's default.
  add_compile_options(-fPIE -fstack-protector-strong -fstack-clash-protection
                      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()

# Links a program static (static-pie), where the build makes static readers.
function(dv_static_program program)
  if(DOCVIEW_STATIC_READERS)
    target_link_options(${program} PRIVATE -static-pie)
  endif()
endfunction()
