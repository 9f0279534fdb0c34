# Every generated mesh file through the Khronos glTF validator (installed into the build folder
# by scripts/setup.sh): a file with any error fails the test.
find_program(KNEAD_NODE node)
set(KNEAD_GLTF_VALIDATOR_DIR ${CMAKE_BINARY_DIR}/tools/gltf-validator/node_modules)
add_test(NAME content_gltf_validator
  COMMAND ${KNEAD_NODE} ${CMAKE_SOURCE_DIR}/scripts/validate-gltf.js ${KNEAD_CONTENT_DIR}/meshes)
set_tests_properties(content_gltf_validator PROPERTIES
  ENVIRONMENT "NODE_PATH=${KNEAD_GLTF_VALIDATOR_DIR}"
  TIMEOUT 300)
