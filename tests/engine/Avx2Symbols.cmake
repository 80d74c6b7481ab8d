# Every function the AVX2 kernels' object defines must be an AVX2 kernel:
# an inline function compiled there with AVX2 instructions and shared with
# the rest of the product could be the copy the linker keeps, and a
# processor without AVX2 would then stop on it.
#   cmake -DNM=<nm> -DOBJECTS=<objects> -P Avx2Symbols.cmake
foreach(object IN LISTS OBJECTS)
    if(object MATCHES "KernelsAvx2")
        set(avx2_object "${object}")
    endif()
endforeach()
if(NOT avx2_object)
    message(FATAL_ERROR "no AVX2 kernels object among ${OBJECTS}")
endif()
execute_process(COMMAND "${NM}" -C --defined-only "${avx2_object}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${avx2_object}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(count 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ [TtWw] (.*)$") # code, not data
        set(name "${CMAKE_MATCH_1}")
        # The object's own constructor and destructor that a sanitizer build
        # adds (_sub_I_…, _sub_D_…) are local to it and are not kernels.
        if(name MATCHES "^_sub_[ID]_[0-9_]+$")
            continue()
        endif()
        math(EXPR count "${count} + 1")
        if(NOT name MATCHES "Avx2")
            message(FATAL_ERROR "the AVX2 kernels' object defines a function that is not an AVX2 kernel: ${name}")
        endif()
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "the AVX2 kernels' object defines no kernel")
endif()
message(STATUS "${count} AVX2 kernel functions, none shared")
