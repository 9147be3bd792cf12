# What the cross builds for other Linux processors share: Debian's cross
# compiler for the triple, its libraries only, and qemu-user to run the
# tests, since this machine's kernel runs no program of another processor.
# The file of each processor sets the triple, the processor and qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${keldrave_triple}-gcc)
set(CMAKE_CXX_COMPILER ${keldrave_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${keldrave_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${keldrave_qemu} -L /usr/${keldrave_triple})
# Linked statically: the programs then start without the target's dynamic
# loader, whose exit under qemu-user now and then failed an assertion of its
# own after every test had passed. The code under test is the same.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
