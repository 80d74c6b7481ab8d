# Read by CPack for each generator: each package installs its own component
# of the build (cmake/Package.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_ORVA9_BINARY_DIR};${CPACK_ORVA9_PROJECT};deb;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    if(CPACK_ORVA9_DEB_HOST_ARCH)
        set(ENV{DEB_HOST_ARCH} "${CPACK_ORVA9_DEB_HOST_ARCH}")
    endif()
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_ORVA9_BINARY_DIR};${CPACK_ORVA9_PROJECT};tarball;/")
else()
    message(FATAL_ERROR "ORVA9 is packaged as DEB and TGZ only, not ${CPACK_GENERATOR}")
endif()
