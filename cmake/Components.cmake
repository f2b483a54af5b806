# Component helpers. A component is the set of .cpp files under one folder,
# built as an object library; an empty folder contributes nothing, so later
# work adds a component by adding files, not by editing this build.

add_library(zolt_platform_iface INTERFACE)
target_include_directories(zolt_platform_iface INTERFACE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(zolt_platform_iface INTERFACE Threads::Threads Boost::headers PkgConfig::LCMS2 PNG::PNG XercesC::XercesC ${CMAKE_DL_LIBS})

add_library(zolt_src_iface INTERFACE)
target_include_directories(zolt_src_iface INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zolt_src_iface INTERFACE zolt_platform_iface)

set(ZOLT_PLATFORM_OBJECTS "" CACHE INTERNAL "")
set(ZOLT_SRC_OBJECTS "" CACHE INTERNAL "")

function(_zolt_component kind name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  # The module's export file belongs to the shared module target only.
  list(FILTER sources EXCLUDE REGEX "/exports/")
  set(target zolt_${kind}_${name})
  if(sources)
    add_library(${target} OBJECT ${sources})
  else()
    add_library(${target} INTERFACE)
  endif()
  if(kind STREQUAL "platform")
    if(sources)
      target_link_libraries(${target} PUBLIC zolt_platform_iface)
    else()
      target_link_libraries(${target} INTERFACE zolt_platform_iface)
    endif()
    set(ZOLT_PLATFORM_OBJECTS ${ZOLT_PLATFORM_OBJECTS} ${target} CACHE INTERNAL "")
  else()
    if(sources)
      target_link_libraries(${target} PUBLIC zolt_src_iface)
    else()
      target_link_libraries(${target} INTERFACE zolt_src_iface)
    endif()
    set(ZOLT_SRC_OBJECTS ${ZOLT_SRC_OBJECTS} ${target} CACHE INTERNAL "")
  endif()
endfunction()

function(zolt_platform_component name dir)
  _zolt_component(platform ${name} ${dir})
endfunction()

function(zolt_src_component name dir)
  _zolt_component(src ${name} ${dir})
endfunction()

# zolt_test_tree(<folder> LIBS <libs...>): every folder under tests/<folder>
# that holds .cpp files becomes one test program, test_<path_with_underscores>,
# so a half-written test elsewhere never breaks another folder's program.
function(zolt_test_tree dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  set(dirs "")
  foreach(source ${sources})
    get_filename_component(d ${source} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(GLOB files CONFIGURE_DEPENDS ${d}/*.cpp)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
    string(REPLACE "/" "_" name ${rel})
    add_executable(test_${name} ${files})
    target_link_libraries(test_${name} PRIVATE ${T_LIBS} zolt_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ZOLT_TEST_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}")
  endforeach()
endfunction()
