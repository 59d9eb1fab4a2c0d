# SPDX-License-Identifier: GPL-3.0-or-later
# Every program built for Windows carries cmake/windows/utf8.manifest (UTF-8 as its code page).
# Called once at the end of the top level, when every target is known.

function(zmu_collect_executables directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    zmu_collect_executables(${subdirectory} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(zmu_add_windows_manifests)
  zmu_collect_executables(${PROJECT_SOURCE_DIR} executables)
  foreach(target IN LISTS executables)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/utf8_manifest.rc)
  endforeach()
endfunction()
