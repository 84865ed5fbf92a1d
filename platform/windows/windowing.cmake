# The windowing stand-in: window manager and messages, painting with cairo, dialogs, the ATL
# window classes and GDI+.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(planivo_platform PRIVATE PkgConfig::FREETYPE)
target_sources(planivo_platform PRIVATE
  fontdata.cpp
  gdi.cpp
  gdiregion.cpp
  gdifont.cpp
  gditext.cpp
  msgqueue.cpp
  vclock.cpp
  wnddefproc.cpp
  wndinput.cpp
  wndmanager.cpp
  wndpaint.cpp
  dialog.cpp
  dlgtemplate.cpp
  stdcontrols.cpp
  atlthunk.cpp
  atlwnd.cpp
  comstream.cpp
  gdiplus.cpp
  winthread.cpp
  resimage.cpp
  menu.cpp
  statusbar.cpp
  imagelist.cpp
  combobox.cpp
  propsheet.cpp
  commdlg.cpp
  ole.cpp
  sysparams.cpp
  theme.cpp
  winlocale.cpp
  datetimepick.cpp
  scrollbar.cpp)
set_source_files_properties(fontdata.cpp TARGET_DIRECTORY planivo_platform PROPERTIES
  COMPILE_DEFINITIONS "PLANIVO_FONT_REGULAR=${CMAKE_CURRENT_SOURCE_DIR}/fonts/DejaVuSans.ttf;PLANIVO_FONT_BOLD=${CMAKE_CURRENT_SOURCE_DIR}/fonts/DejaVuSans-Bold.ttf"
  OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fonts/DejaVuSans.ttf;${CMAKE_CURRENT_SOURCE_DIR}/fonts/DejaVuSans-Bold.ttf")

add_subdirectory(tests)
