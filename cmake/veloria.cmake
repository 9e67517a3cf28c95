# Our libraries register classes and resources in static initialisers, as a
# module's initialisation section would, and nothing else refers to those
# units: a linker taking only what is referred to would drop them. So each
# layer is a static library linked whole, through veloria_link, by whatever
# uses it; the link passes down, and an executable names only the top layers
# it uses. Libraries from outside link with target_link_libraries as usual.
function(veloria_link target scope)
  set(whole)
  foreach(library ${ARGN})
    list(APPEND whole "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  endforeach()
  target_link_libraries(${target} ${scope} ${whole})
endfunction()

# Embeds files into a library as named resources, read at run time through
# rtl/resources.h. Usage: veloria_embed(target NAME file NAME file ...)
function(veloria_embed target)
  set(args ${ARGN})
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  file(MAKE_DIRECTORY ${gen_dir})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  set(index 0)
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} res_name)
    list(GET args ${j} res_file)
    get_filename_component(res_path ${res_file} ABSOLUTE)
    set(out ${gen_dir}/${target}_res${index}.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DNAME=${res_name} -DFILE=${res_path} -DOUT=${out} -DINDEX=${target}_${index}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed_resource.cmake
      DEPENDS ${res_path} ${PROJECT_SOURCE_DIR}/cmake/embed_resource.cmake
      COMMENT "Embedding ${res_name}")
    # The compiler does not list .incbin files among a source's dependencies.
    set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${res_path})
    target_sources(${target} PRIVATE ${out})
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()
