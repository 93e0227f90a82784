# yurayu_add_module(NAME <Module> DIR <dir> [PLUGIN] [REFLECT] [DEPENDS <modules...>] [LIBS <libs...>])
#
# Builds one engine or plug-in module as a shared library named after the module, with the
# engine's layout: <dir>/Public is the public include path, <dir>/Private holds the sources.
# <MODULE>_API marks what the module exports. PLUGIN modules hide everything else.
# REFLECT runs the header tool over the module's headers that declare reflected types.
# An OBJECT library <Module>Objects with the same sources lets white-box tests link internals.
# NOSTATS_VARIANT also builds <Module>NoStats, the same library with the stats compiled out.
set(YURAYU_HEADER_TOOL ${CMAKE_CURRENT_LIST_DIR}/../Engine/Source/Programs/HeaderTool/header_tool.py)

function(yurayu_add_module)
  cmake_parse_arguments(M "PLUGIN;REFLECT;NOSTATS_VARIANT" "NAME;DIR" "DEPENDS;LIBS" ${ARGN})
  string(TOUPPER ${M_NAME} _upper)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${M_DIR}/Private/*.cpp)
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${M_DIR}/Public/*.h ${M_DIR}/Private/*.h)

  set(_gen_dir ${CMAKE_BINARY_DIR}/Generated/${M_NAME})
  set(_gen_sources "")
  if(M_REFLECT)
    set(_reflected "")
    foreach(_h IN LISTS _headers)
      file(STRINGS ${_h} _hits REGEX "^[ \t]*(USTRUCT|UCLASS|UENUM)[ \t]*\\(")
      if(_hits)
        list(APPEND _reflected ${_h})
        get_filename_component(_base ${_h} NAME_WE)
        list(APPEND _gen_sources ${_gen_dir}/${_base}.gen.cpp)
        list(APPEND _gen_headers ${_gen_dir}/${_base}.generated.h)
      endif()
    endforeach()
    list(APPEND _gen_sources ${_gen_dir}/${M_NAME}.init.gen.cpp)
    add_custom_command(
      OUTPUT ${_gen_sources} ${_gen_headers}
      COMMAND ${Python3_EXECUTABLE} ${YURAYU_HEADER_TOOL}
              --module ${M_NAME} --api ${_upper}_API --output ${_gen_dir} ${_reflected}
      DEPENDS ${YURAYU_HEADER_TOOL} ${_reflected}
      COMMENT "Generating reflection data for ${M_NAME}"
      VERBATIM)
  endif()

  set(_export "${_upper}_API=__attribute__((visibility(\"default\")))")

  add_library(${M_NAME}Objects OBJECT ${_sources} ${_gen_sources})
  target_include_directories(${M_NAME}Objects PUBLIC ${M_DIR}/Public ${_gen_dir} PRIVATE ${M_DIR}/Private)
  target_compile_definitions(${M_NAME}Objects PUBLIC ${_export} "UE_MODULE_NAME=\"${M_NAME}\"")
  foreach(_d IN LISTS M_DEPENDS)
    target_link_libraries(${M_NAME}Objects PUBLIC ${_d})
  endforeach()
  target_link_libraries(${M_NAME}Objects PUBLIC ${M_LIBS})
  if(M_PLUGIN)
    set_target_properties(${M_NAME}Objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # Calls between the plug-in's own exported functions (a node's members calling each other per
    # bone) are bound inside the library, so the compiler may inline them; nothing outside replaces
    # a plug-in function.
    target_compile_options(${M_NAME}Objects PRIVATE -fno-semantic-interposition)
  endif()

  add_library(${M_NAME} SHARED $<TARGET_OBJECTS:${M_NAME}Objects>)
  target_include_directories(${M_NAME} PUBLIC ${M_DIR}/Public ${_gen_dir})
  target_compile_definitions(${M_NAME} PUBLIC ${_export})
  foreach(_d IN LISTS M_DEPENDS)
    target_link_libraries(${M_NAME} PUBLIC ${_d})
  endforeach()
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS})
  if(M_PLUGIN)
    set_target_properties(${M_NAME} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()

  if(M_NOSTATS_VARIANT AND YURAYU_STATS AND YURAYU_BUILD_BENCHMARKS)
    add_library(${M_NAME}NoStatsObjects OBJECT ${_sources} ${_gen_sources})
    target_include_directories(${M_NAME}NoStatsObjects PUBLIC ${M_DIR}/Public ${_gen_dir} PRIVATE ${M_DIR}/Private)
    target_compile_definitions(${M_NAME}NoStatsObjects PUBLIC ${_export} STATS=0 "UE_MODULE_NAME=\"${M_NAME}\"")
    target_link_libraries(${M_NAME}NoStatsObjects PUBLIC ${M_DEPENDS} ${M_LIBS})
    add_library(${M_NAME}NoStats SHARED $<TARGET_OBJECTS:${M_NAME}NoStatsObjects>)
    target_include_directories(${M_NAME}NoStats PUBLIC ${M_DIR}/Public ${_gen_dir})
    target_compile_definitions(${M_NAME}NoStats PUBLIC ${_export} STATS=0)
    target_link_libraries(${M_NAME}NoStats PUBLIC ${M_DEPENDS} ${M_LIBS})
    if(M_PLUGIN)
      set_target_properties(${M_NAME}NoStatsObjects ${M_NAME}NoStats PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
      target_compile_options(${M_NAME}NoStatsObjects PRIVATE -fno-semantic-interposition)
    endif()
  endif()
endfunction()
