# SPDX-License-Identifier: GPL-3.0-or-later
# The resources a shipped Windows program carries besides its manifest: the version information
# from project(VERSION) and, given ICON, the application icon.
# zmu_add_program_resources(TARGET DESCRIPTION [ICON FILE.ico])
function(zmu_add_program_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
  set(ZMU_RC_NAME ${target})
  set(ZMU_RC_DESCRIPTION "${description}")
  set(ZMU_RC_ICON "")
  if(arg_ICON)
    set(ZMU_RC_ICON "IDI_ICON1 ICON \"${arg_ICON}\"")
  endif()
  set(rc ${PROJECT_BINARY_DIR}/generated/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(arg_ICON)
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                                                                           ${arg_ICON})
  endif()
endfunction()
