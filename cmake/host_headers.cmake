# Debian's header-only CLI11, nlohmann-json, tinygltf and tinyobjloader for the
# Windows cross-build.
# Their packages describe them for the host only, and /usr/include itself
# must stay out of a cross-compile (its C library headers would shadow
# mingw-w64's), so a folder in the build tree holds links to just these.
set(HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${HOST_HEADERS})
foreach(dir CLI nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install libcli11-dev, nlohmann-json3-dev and libstb-dev")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()
foreach(file tiny_gltf.h tiny_obj_loader.h)
  if(NOT EXISTS /usr/include/${file})
    message(FATAL_ERROR "/usr/include/${file} is missing: install libtinygltf-dev and libtinyobjloader-dev")
  endif()
  file(CREATE_LINK /usr/include/${file} ${HOST_HEADERS}/${file} SYMBOLIC)
endforeach()

# The model readers, header-only: each is compiled once, in the file that
# defines its implementation macro.
if(NOT TARGET model_readers)
  add_library(model_readers INTERFACE)
  target_include_directories(model_readers SYSTEM INTERFACE ${HOST_HEADERS})
  target_link_libraries(model_readers INTERFACE nlohmann_json::nlohmann_json)
endif()

foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${HOST_HEADERS})
  endif()
endforeach()
