# The program's layers, lowest first: each folder is a library of its own that links
# only the layers named after it, and may include headers of those (and of the ones
# they use in turn) and of platform/. This table is the one place the order is written:
# the libraries are linked by it and every build checks each folder's includes against
# it (cmake/check_layers.cmake), so an include that points up or sideways fails the build.
set(VORLA_LAYERS base settings console chooser conversion driver)
set(VORLA_LAYER_USES_base "")
set(VORLA_LAYER_USES_settings base)
set(VORLA_LAYER_USES_console base)
set(VORLA_LAYER_USES_chooser console base)
set(VORLA_LAYER_USES_conversion base)
set(VORLA_LAYER_USES_driver settings console chooser conversion base)

# The folders a layer's files may include from: its own, the layers it uses, the ones
# those use, and platform/.
function(vorla_layer_reach layer out)
  set(reach ${layer})
  set(todo ${VORLA_LAYER_USES_${layer}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND todo ${VORLA_LAYER_USES_${next}})
    endif()
  endwhile()
  list(APPEND reach platform)
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Runs the include check of folder (relative to the source tree) before target builds.
function(vorla_check_includes target folder reach)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${folder}.checked)
  string(REPLACE ";" "," reach_list "${reach}")
  string(REPLACE ";" "," layer_list "${VORLA_LAYERS};platform")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFOLDER=${folder}
            -DREACH=${reach_list} -DLAYERS=${layer_list} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake ${CMAKE_SOURCE_DIR}/cmake/layers.cmake
    COMMENT "Checking the includes of ${folder}/"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# One library per layer: the folder's sources, linked to the layers it uses.
function(vorla_add_layer layer)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/driver/main\\.cpp$")
  add_library(vorla_${layer} STATIC ${sources})
  target_include_directories(vorla_${layer} PUBLIC ${CMAKE_SOURCE_DIR})
  set(libs)
  foreach(used ${VORLA_LAYER_USES_${layer}})
    list(APPEND libs vorla_${used})
  endforeach()
  target_link_libraries(vorla_${layer} PUBLIC ${libs})
  vorla_layer_reach(${layer} reach)
  vorla_check_includes(vorla_${layer} ${layer} "${reach}")
endfunction()
