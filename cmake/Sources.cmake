# brisendal_folder_sources(OUT dir...): the .cpp files of the folders
# themselves (and of their subfolders other than ui/, shared/ and wx/, which
# are layers of their own: log/ui/detail belongs to log/ui).
function(brisendal_folder_sources out)
  set(_all)
  foreach(dir ${ARGN})
    file(GLOB _own CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    file(GLOB_RECURSE _deep CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*/*.cpp)
    list(FILTER _deep EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/(.*/)?(ui|shared|wx)/")
    list(APPEND _all ${_own} ${_deep})
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()
