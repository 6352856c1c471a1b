# The Debian package (make package): the programs, the man pages and the sample manual, with
# the dependencies that dpkg-shlibdeps computes from the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME docview)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen reader of one built-in document, for terminals")
# The extended description in lines that fit 80 columns, as Debian wants it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "docview shows the document built into it on the whole terminal, with Find,\n"
       "links, a menu, help, printing and export. mkdocview puts another document into\n"
       "a copy of docview; advert draws a short colour-fade advertisement screen.\n"
       "The readers are static programs, so a reader made here runs on any Linux\n"
       "system of its machine.")
if(DOCVIEW_AARCH64_READER)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION
         "\nAn aarch64 reader is included, for mkdocview --reader to make readers for Arm.")
endif()
set(CPACK_PACKAGE_CONTACT "docview maintainers <docview@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
