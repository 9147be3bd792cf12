# 32-bit x86 Linux: a 32-bit size_t.
set(keldrave_triple i686-linux-gnu)
set(keldrave_qemu qemu-i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
