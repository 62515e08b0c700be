# Test files that compile on their own rather than in a batch: their local
# helpers share names with another file of the same program, or (the counting
# allocator) they replace the program's operator new and delete.
set(KOLVI_UNITY_SKIP
  tests/framework/app/SoundFacadeTest.cpp
  tests/framework/app/WidgetAppTest.cpp
  tests/framework/diagnostics/CrashWindowsTest.cpp
  tests/framework/fonts/FontCommandsTest.cpp
  tests/framework/imagefiles/PNGFilesTest.cpp
  tests/framework/imagefiles/TGAReaderTest.cpp
  tests/framework/raster/RasterizerTest.cpp
  tests/framework/widgets/WidgetHelpersTest.cpp
  tests/game/foundation/CountingAllocator.cpp
  tests/game/foundation/DecorParallaxTest.cpp
  tests/game/play/ScenarioGoldensTest.cpp
  tests/game/screens/CreditsTest.cpp
  tests/game/screens/MainMenuTest.cpp
  tests/platform/gfx/SdlD3DTest.cpp
  tests/platform/text/ToolWindowViewTest.cpp
)
