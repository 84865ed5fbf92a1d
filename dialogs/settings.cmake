# The settings sheet with its two pages, the edit checks and the colour button.
target_sources(planivo_core PRIVATE
  colorbutton.cpp
  colorpalette.cpp
  editvalidators.cpp
  favoritecolor.cpp
  settingspage.cpp
  settingspage1.cpp
  settingspage2.cpp
  settingsregistration.cpp
  settingssheet.cpp)

planivo_add_gtest(NAME dialogs_settings_tests
  SOURCES
    tests/colorbutton_test.cpp
    tests/editvalidators_test.cpp
    tests/favoritecolor_test.cpp
    tests/settingssheet_test.cpp
  LIBS planivo_core planivo_platform)
# The pages load their templates from the module's resource table, which the platform finds
# among the program's exported symbols.
set_target_properties(dialogs_settings_tests PROPERTIES ENABLE_EXPORTS ON)

# The sheet as a user meets it, through planivo-host and the product's module (with the test
# probe, which reads back what the results dialog lists).
planivo_add_gtest(NAME dialogs_settings_host_tests
  SOURCES tests/host_settings_test.cpp ${PLANIVO_SOURCE_DIR}/tests/host/hostrunner.cpp
  LIBS planivo_core planivo_platform)
target_include_directories(dialogs_settings_host_tests PRIVATE ${PLANIVO_SOURCE_DIR}/tests/host)
add_dependencies(dialogs_settings_host_tests planivo-host planivo planivo_runprobe)
