# brisendal_embed(OUT_CPP FILE...): generates OUT_CPP at build time, holding
# the bytes of every FILE under its base name (see resources/ui/FTPEmbedded.h).
# The file is regenerated whenever one of the files changes.
function(brisendal_embed out_cpp)
  string(REPLACE ";" "|" _files "${ARGN}")
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} -DFILES=${_files}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding images and texts"
    VERBATIM)
endfunction()
