# courseshell-start: the command of the menu entry. It picks the course folder
# (the computer's, or the user's own copy of the sample) and starts the
# program there.
include(GNUInstallDirs)
file(RELATIVE_PATH sample_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/courseshell/course)
set(COURSESHELL_SETUP_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/courseshell/course)

add_library(startlib STATIC
  start/SampleCopy.h start/SampleCopy.cpp
  start/CourseChoice.h start/CourseChoice.cpp
)
target_include_directories(startlib PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(startlib PUBLIC platform_core)
target_compile_definitions(startlib PRIVATE
  COURSESHELL_SETUP_FILE="${COURSESHELL_SETUP_FILE}"
  COURSESHELL_SAMPLE_FROM_BIN="${sample_from_bin}")

add_executable(courseshell-start start/main.cpp)
target_link_libraries(courseshell-start PRIVATE startlib Qt6::Widgets)
install(TARGETS courseshell-start RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# courseshell-setup: points every user's menu entry at one course folder.
configure_file(start/courseshell-setup.in ${CMAKE_BINARY_DIR}/courseshell-setup @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/courseshell-setup DESTINATION ${CMAKE_INSTALL_BINDIR})
