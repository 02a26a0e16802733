# brisendal_collect(OUT dir): the .cpp files of a folder and its subfolders,
# leaving out any ui/ and wx/ subfolder (those link wx).
function(brisendal_collect out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER _all EXCLUDE REGEX "/${dir}/(.*/)?(ui|wx)/")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()
