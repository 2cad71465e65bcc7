# The Windows version resource (an executable's file properties), filled in
# from the project version so every artifact shows the same number.
#   AddVersionResource(TARGET "Description" FILE_STEM)
function(AddVersionResource target description stem)
  set(VERSION_DESCRIPTION ${description})
  set(VERSION_NAME ${stem})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
