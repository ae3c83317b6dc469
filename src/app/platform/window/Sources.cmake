# Window management of the platform; included by the entry operation's CMakeLists.txt.
target_sources(KavexApp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FullScreenWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowChrome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowSetup.cpp
)
if(APPLE)
  enable_language(OBJCXX)
  target_sources(KavexApp PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MacHiddenTitleBar.mm)
  target_link_libraries(KavexApp PRIVATE "-framework AppKit")
endif()
