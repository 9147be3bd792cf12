# s390x Linux: a big-endian processor.
set(keldrave_triple s390x-linux-gnu)
set(keldrave_qemu qemu-s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
