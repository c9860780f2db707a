# The workstation: TMainForm, the terminal view, the command line and the demo.

# The parts that need no device driver: text helpers, the letter mappings, the printer-error
# text, the error report, the command line and the terminal view.
add_library(workstation_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTimeText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LetterMappings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrinterErrorText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SearchInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextUtil.cpp
)
target_include_directories(workstation_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(workstation_core PUBLIC basics platform)

if(TARGET receipt AND TARGET printer AND TARGET journal AND TARGET serial AND TARGET devsim)
  add_library(workstation STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CommandRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoJournal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainRefund.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainSearch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainUnit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StornoMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StornoRun.cpp
  )
  target_include_directories(workstation PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(workstation PUBLIC workstation_core basics receipt printer journal serial
                                           devsim platform)

  # Without Qt the same executable runs the commands; opening the window is refused.
  if(NOT STORNO_WITH_QT)
    add_executable(storno ${CMAKE_CURRENT_LIST_DIR}/CliMain.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/VersionSection.cpp)
    target_compile_definitions(storno PRIVATE STORNO_VERSION_TEXT="${STORNO_VERSION_TEXT}")
    target_link_libraries(storno PRIVATE workstation)
  endif()
endif()
