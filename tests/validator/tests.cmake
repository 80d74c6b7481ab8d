# Steinberg's VST3 validator (built by scripts/setup) on the built ORVA9.vst3,
# in extensive mode, and a check that the wrapper script fails on every way
# a validator run can go wrong.

# The arm64 build's validator is built for arm64 (scripts/setup --arm64) and
# runs under the emulator, as the module it loads must.
set(_orva_validator_build "vst3sdk-build")
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(_orva_validator_build "vst3sdk-build-arm64")
endif()
set(ORVA9_VST3_VALIDATOR "${PROJECT_SOURCE_DIR}/third_party/${_orva_validator_build}/bin/Release/validator"
    CACHE FILEPATH "Steinberg's VST3 validator (scripts/setup builds it)")

add_test(NAME orva_vst3_validator
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_validator.sh" "${ORVA9_VST3_VALIDATOR}" "${ORVA9_VST3_BUNDLE}")
set_tests_properties(orva_vst3_validator PROPERTIES ENVIRONMENT "${ORVA9_TARGET_TEST_ENV}" LABELS validator TIMEOUT 300)

add_test(NAME orva_vst3_validator_check
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/selftest.sh")
set_tests_properties(orva_vst3_validator_check PROPERTIES LABELS validator)
