# Files that compile on their own rather than in a batch (see
# kolvi_unity_batches): their local helpers share a name with another file's
# of the same library or test program, or (the counting allocator) they
# replace the program's operator new and delete, or they define the macros
# that a shared row-loop body is compiled under. Each library line names the
# shared name and the file it meets; once one of the two is renamed, the line
# goes.
set(KOLVI_UNITY_SKIP
  # Libraries.
  platform/sdl/windows/SdlToolWindows.cpp          # TranslateKey: platform/sdl/windows/SdlTranslate.cpp
  framework/kernels/BlitKernelsAvx2.cpp            # BlitSimd.h under its own macros
  framework/kernels/BlitKernelsSse2.cpp            # BlitSimd.h under its own macros
  framework/raster/RasterAvx2.cpp                   # RasterSimd.h under its own macros
  framework/raster/RasterSse2.cpp                   # RasterSimd.h under its own macros
  framework/graphics/SurfaceKernelsAvx2.cpp        # SurfaceSimd.h under its own macros
  framework/graphics/SurfaceKernelsSse2.cpp        # SurfaceSimd.h under its own macros
  framework/graphics/SurfaceStretchFiltered.cpp    # KOLVI_NATIVE_TARGET; ChannelOf: SurfaceBlit.cpp
  framework/graphics/SurfaceStretchFilteredAvx2.cpp # KOLVI_NATIVE_TARGET: SurfaceStretchFiltered.cpp
  framework/graphics/MemoryImageRotateAvx2.cpp     # ChannelOf, CoverNormal, Pixels, Span, SpanStore: SurfaceBlit.cpp, MemoryImageRotate.cpp, SurfaceRotateAvx2.cpp
  framework/graphics/SurfaceRotate.cpp             # RotatedRule (SurfaceRotateDetail): MemoryImageRotate.cpp (using MemoryImageRotateDetail)
  framework/graphics/SurfaceFill.cpp               # ChannelOf: SurfaceBlit.cpp
  framework/graphics/SurfaceLine.cpp               # ChannelOf, LINE_COORD_LIMIT, UsableCoordinate: SurfaceBlit.cpp, MemoryImageFill.cpp
  framework/graphics/FilteredStretchGatherShort.cpp # OntoOpaque, WeightRowsOf: FilteredStretchRows.cpp, FilteredStretchGather.cpp
  framework/graphics/FilteredStretchGatherAvx2.cpp # StoreSums, WeightRowsOf: FilteredStretchGather.cpp
  framework/display/DDImageSurfaceLoops.cpp        # IsWhite: DDImageDraw.cpp
  framework/display/SoftwareCursor.cpp             # ToDDRect: DDInterfaceRedraw.cpp
  framework/diagnostics/CrashHandler.cpp           # CurrentThreadId: platform/Threads.h's, called by Profiler.cpp
  game/play/ArcadeTick.cpp                         # Text, kHitDistance: ChainTick.cpp, ShotHits.cpp
  game/play/GameTick.cpp                           # Elapsed, IsChainMode: ChainTick.cpp, Bonuses.cpp
  game/play/Vorn.cpp                               # IsChainMode, Every: Bonuses.cpp, FlyingVorns.cpp
  game/play/Scoring.cpp                            # ModeOk: LevelStart.cpp (both could use IsModeIndex)
  game/play/SavedGameCheck.cpp                     # InRange: Grid.cpp
  game/play/testing/Scenario.cpp                   # Number: PlayContext.cpp
  game/app/ScreenSwitch.cpp                        # kMenuMusicFadeIn: LogoScreens.cpp
  tools/datagen/PaintKinds.cpp                     # kPi: Levels.cpp
  tools/datagen/PaintPictures.cpp                  # kPi: Levels.cpp
  tools/datagen/PaintPlay.cpp                      # kPi: Levels.cpp
  tools/datagen/PaintVorns.cpp                     # kPi: Levels.cpp
  tools/datagen/StageArt.cpp                       # kPi: Levels.cpp
  tools/datagen/StageLandscape.cpp                 # kPi: Levels.cpp
  tools/datagen/Tracks.cpp                         # kPi, Uniform: Levels.cpp
  tools/datagen/Sheets.cpp                         # Landscape: Gallery.cpp
  tools/datagen/Sounds.cpp                         # Design: Tracks.h's
  # Benchmarks: their file-local fixtures and sizes share names.
  bench/demo/DemoBench.cpp
  bench/foundation/ScreenBench.cpp
  bench/frame/FrameBench.cpp
  bench/imagefiles/DecodeBench.cpp
  bench/play/ChainBench.cpp
  bench/play/PlayBench.cpp
  bench/raster/RasterBench.cpp
  bench/screens/DialogBench.cpp
  bench/sound/MusicBench.cpp
  bench/sound/SoundBench.cpp
  bench/surface/SurfaceBench.cpp
  # Tests.
  tests/framework/app/DemoPlaybackTest.cpp         # Bytes: another file's of the program
  tests/framework/app/DisplayHostTest.cpp          # InFolder: AppResourcesTest.cpp
  tests/framework/app/LiveImagesTest.cpp           # RecordingImage: another file's of the program
  tests/framework/app/SoundFacadeTest.cpp
  tests/framework/app/WidgetAppTest.cpp
  tests/framework/diagnostics/CrashWindowsTest.cpp
  tests/framework/fonts/FontCommandsTest.cpp
  tests/framework/imagefiles/PNGFilesTest.cpp
  tests/framework/imagefiles/TGAReaderTest.cpp
  tests/framework/raster/RasterizerTest.cpp
  tests/framework/raster/RasterScanTest.cpp        # its fixture RasterScan meets Kolvi::RasterScan where a file before it says using namespace Kolvi (clang)
  tests/framework/widgets/WidgetHelpersTest.cpp
  tests/game/foundation/CountingAllocator.cpp
  tests/game/foundation/DecorParallaxTest.cpp
  tests/game/play/ScenarioGoldensTest.cpp
  tests/game/screens/CreditsTest.cpp
  tests/game/screens/MainMenuTest.cpp
  tests/platform/gfx/SdlD3DTest.cpp
  tests/platform/text/ToolWindowViewTest.cpp
)
