# The serial back end of the platform layer: the seam, the POSIX device, the memory line for
# tests and the COMn name map.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SerialBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemorySerialBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/PosixSerialBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/CustomBaud.cpp
)
