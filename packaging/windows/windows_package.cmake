# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer (NSIS, made by Debian's makensis) and a zip of the same files, made by
# CPack: `cmake --build BUILD --target package`. Included from the top level after every install
# rule is known. The installed folder holds the window's programs with what they load; bin holds
# zmutool.exe alone, so that the optional PATH entry brings nothing else along.

set(CPACK_GENERATOR ZIP)
if(ZMU_BUILD_GUI)
  list(APPEND CPACK_GENERATOR NSIS)
endif()
set(CPACK_PACKAGE_NAME zmu)
set(CPACK_PACKAGE_VENDOR "ZMU cassette tool developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Memory cassette tool for the NC-31 lathe CNC")
set(CPACK_PACKAGE_FILE_NAME zmu-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ZMU)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ZMU)
set(CPACK_STRIP_FILES ON)
# The NSIS commands below go into the script as written.
set(CPACK_VERBATIM_VARIABLES ON)

# Start-menu entries for both programs, in the folder named by CPACK_PACKAGE_INSTALL_DIRECTORY.
set(CPACK_PACKAGE_EXECUTABLES zmu "ZMU cassette" zmu-demo "ZMU cassette demo")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME "ZMU cassette tool")
set(CPACK_NSIS_DISPLAY_NAME "ZMU cassette tool ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME zmu.exe)
if(ZMU_WINDOWS_ICON)
  set(CPACK_NSIS_MUI_ICON ${ZMU_WINDOWS_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${ZMU_WINDOWS_ICON})
endif()
# An option page offers bin (zmutool.exe) on PATH; a silent install leaves PATH alone.
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# A 64-bit installer for 64-bit programs: it runs where they run, and under a wine without its
# 32-bit part.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")

# Cassette images (*.zmu) open in zmu.exe. The uninstaller takes the association back, and the
# window's remembered settings (the last folder, the text size) with it.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [[
  WriteRegStr SHCTX "Software\Classes\.zmu" "" "zmu.image"
  WriteRegStr SHCTX "Software\Classes\zmu.image" "" "ZMU cassette image"
  WriteRegStr SHCTX "Software\Classes\zmu.image\DefaultIcon" "" "$INSTDIR\zmu.exe,0"
  WriteRegStr SHCTX "Software\Classes\zmu.image\shell\open\command" "" '"$INSTDIR\zmu.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [[
  ReadRegStr $0 SHCTX "Software\Classes\.zmu" ""
  StrCmp $0 "zmu.image" 0 +2
    DeleteRegKey SHCTX "Software\Classes\.zmu"
  DeleteRegKey SHCTX "Software\Classes\zmu.image"
  DeleteRegKey HKCU "Software\zmu"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]])

include(CPack)
