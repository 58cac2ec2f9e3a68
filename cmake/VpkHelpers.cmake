# vpk_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# A GoogleTest binary under build/tests, discovered by CTest. Tests find the built installation and the
# source tree through test_support (InstallDir(), SourceDir()): compiled in, overridable by the
# VPK_INSTALL_DIR and VPK_SOURCE_DIR environment variables. Label slow suites "slow" (the sanitizer
# pass leaves them out).
function(vpk_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vpk_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test tables fill only the fields a case needs; the others keep their defaults on purpose.
  target_compile_options(${T_NAME} PRIVATE -Wno-missing-field-initializers)
  set(properties TIMEOUT 600)
  if(T_LABELS)
    list(APPEND properties LABELS ${T_LABELS})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# vpk_add_windows(<subsystem> [LIBS ...])
# The windows of a subsystem, called from its qt/ folder: every .cpp there becomes vpk_<subsystem>_qt,
# built over the subsystem's core, the shared window helpers and Qt 6 Widgets, and gathered into
# vpk_windows. LIBS names other window libraries it opens (another subsystem's dialog).
function(vpk_add_windows sub)
  cmake_parse_arguments(W "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(vpk_${sub}_qt STATIC ${sources})
  set_target_properties(vpk_${sub}_qt PROPERTIES AUTOMOC ON)
  target_link_libraries(vpk_${sub}_qt PUBLIC vpk_${sub} vpk_ui Qt6::Widgets ${W_LIBS})
  target_link_libraries(vpk_windows INTERFACE vpk_${sub}_qt)
endfunction()

# vpk_export_host_platform(<target>)
# The program exports VpkHostPlatform (platform/host_platform.h), and only that, so that the zip
# libraries it loads use its drive table and current folder.
function(vpk_export_host_platform target)
  target_link_options(${target} PRIVATE -Wl,--undefined=VpkHostPlatform -Wl,--export-dynamic-symbol=VpkHostPlatform)
endfunction()
