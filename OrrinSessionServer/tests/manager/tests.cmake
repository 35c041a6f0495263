# Tests of the per-session server manager and the session helper. Included by
# the library's tests/CMakeLists.txt.
qor_add_gtest(OrrinSessionManagerTests ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionServerManagerTest.cpp)
target_link_libraries(OrrinSessionManagerTests PRIVATE OrrinSessionServer)
