# Fails when an engine file includes a wx header.
#
#   cmake -DROOT=<source tree> -P cmake/CheckEngineWithoutWx.cmake
#
# The engine is every subsystem folder outside its ui/ subfolders, and
# platform/ outside platform/wx/. The compiler already refuses such an
# include (the engine targets have no wx include path); this check names the
# file and line, and also catches headers that no engine file compiles yet.
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckEngineWithoutWx.cmake")
endif()

set(_offenders)
foreach(dir app profile session actions localfs explorer log resources platform)
  if(NOT IS_DIRECTORY ${ROOT}/${dir})
    continue()
  endif()
  file(GLOB_RECURSE _files
    ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.c ${ROOT}/${dir}/*.cc
    ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.inl)
  if(dir STREQUAL "platform")
    list(FILTER _files EXCLUDE REGEX "^${ROOT}/platform/wx/")
  else()
    list(FILTER _files EXCLUDE REGEX "^${ROOT}/${dir}/(.*/)?ui/")
  endif()
  foreach(f ${_files})
    file(STRINGS ${f} _hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]wx/")
    foreach(h ${_hits})
      file(RELATIVE_PATH _rel ${ROOT} ${f})
      string(STRIP "${h}" h)
      list(APPEND _offenders "${_rel}: ${h}")
    endforeach()
  endforeach()
endforeach()

if(_offenders)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "engine files include wx (only ui/ folders and platform/wx/ may):\n  ${_text}")
endif()
message(STATUS "no engine file includes wx")
