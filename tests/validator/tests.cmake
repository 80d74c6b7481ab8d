# Steinberg's VST3 validator (built by scripts/setup) on the built ORVA9.vst3,
# in extensive mode, and a check that the wrapper script fails on every way
# a validator run can go wrong.

set(ORVA9_VST3_VALIDATOR "${PROJECT_SOURCE_DIR}/third_party/vst3sdk-build/bin/Release/validator"
    CACHE FILEPATH "Steinberg's VST3 validator (scripts/setup builds it)")

add_test(NAME orva_vst3_validator
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check_validator.sh" "${ORVA9_VST3_VALIDATOR}" "${ORVA9_VST3_BUNDLE}")
set_tests_properties(orva_vst3_validator PROPERTIES ENVIRONMENT "${ORVA9_TEST_ENV}" LABELS validator TIMEOUT 300)

add_test(NAME orva_vst3_validator_check
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/selftest.sh")
set_tests_properties(orva_vst3_validator_check PROPERTIES LABELS validator)
