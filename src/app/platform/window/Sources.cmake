# Window management of the platform.
target_sources(KavexPlatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FullScreenWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowChrome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowSetup.cpp
)
if(APPLE)
  enable_language(OBJCXX)
  target_sources(KavexPlatform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MacHiddenTitleBar.mm)
  target_link_libraries(KavexPlatform PRIVATE "-framework AppKit")
endif()
