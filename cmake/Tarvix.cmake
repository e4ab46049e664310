# One static library per source folder; each folder's CMakeLists.txt calls zv_library().

# Platform stand-ins: every folder under src/platform with a CMakeLists.txt.
file(GLOB _zv_platform_children LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/src/platform/*)
set(ZV_PLATFORM_DIRS "")
foreach(child ${_zv_platform_children})
  if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
    get_filename_component(name ${child} NAME)
    list(APPEND ZV_PLATFORM_DIRS ${name})
  endif()
endforeach()

# Everything above the foundation, in the order the subsystems build on one another.
set(ZV_FEATURE_DIRS
  shell lookups fiscal caracterizacao products partners partners/history partners/customer partners/tools purchasing/orders purchasing/approval purchasing/register purchasing/receipt fiscal/propria stock
  pricing products/maintenance sales receivables collection payables finance store exchange tables utilities)

set(ZV_QT_LIBS Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Xml)

# Precompiled headers: the Qt headers most sources include and the foundation's most
# included ones (each target compiles them once instead of once per source).
option(ZV_PCH "Use precompiled headers" ON)
set(ZV_PCH_QT
  <QString> <QStringList> <QVariant> <QList> <QMap> <QHash> <QDate> <QDateTime> <QObject> <QPointer>
  <QDir> <QFile> <QFileInfo> <QRegularExpression> <QTimer> <QCoreApplication> <QApplication> <QWidget>
  <QDialog> <QLabel> <QLineEdit> <QComboBox> <QPushButton> <QToolButton> <QCheckBox> <QGroupBox>
  <QTreeWidget> <QMenu> <QAction> <QKeyEvent> <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QFormLayout>
  <functional> <memory> <vector>)
set(ZV_PCH_FUNDACAO
  ${CMAKE_SOURCE_DIR}/src/foundation/ZVUDataSet.h ${CMAKE_SOURCE_DIR}/src/foundation/ZVUMensagem.h
  ${CMAKE_SOURCE_DIR}/src/foundation/ZVUZelvarException.h ${CMAKE_SOURCE_DIR}/src/foundation/ZVUFNGER.h)
# Each precompiled header weighs some 200 MB with debug information: the targets share three
# of them (platform stand-ins, the other libraries, the tests) instead of one each, which
# keeps the build folder and the build time small on a small machine. A target reuses the
# header of a small object library compiled with the same flags.
if(ZV_PCH)
  set(_zv_pch_vazio ${CMAKE_BINARY_DIR}/zv_pch_vazio.cpp)
  if(NOT EXISTS ${_zv_pch_vazio})
    file(WRITE ${_zv_pch_vazio} "// Only carries a precompiled header for other targets.\n")
  endif()
  function(_zv_pch_base name)
    cmake_parse_arguments(ZV "" "" "LIBS;HEADERS" ${ARGN})
    add_library(${name} OBJECT ${_zv_pch_vazio})
    # Compiled without ccache: a cached header built in another checkout names that
    # checkout's files, and a changed header of ours would not be seen.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF CXX_COMPILER_LAUNCHER "")
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/foundation)
    target_link_libraries(${name} PRIVATE ${ZV_QT_LIBS} ${ZV_LIBS})
    target_precompile_headers(${name} PRIVATE ${ZV_PCH_QT} ${ZV_HEADERS})
  endfunction()
  _zv_pch_base(zv_pch_plataforma)
  _zv_pch_base(zv_pch_fontes HEADERS ${ZV_PCH_FUNDACAO})
  _zv_pch_base(zv_pch_testes LIBS GTest::gtest HEADERS <gtest/gtest.h> ${ZV_PCH_FUNDACAO})
endif()
function(zv_pch target base)
  if(ZV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${base})
  endif()
endfunction()

# zv_library(<target> [DEPS targets...])
# Sources: every .cpp/.h/.qrc in the calling folder (not recursive).
function(zv_library target)
  cmake_parse_arguments(ZV "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ZV_DEPS} ${ZV_QT_LIBS})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # Platform stand-ins come before the foundation: Qt only for them.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/src/platform/")
    zv_pch(${target} zv_pch_plataforma)
  else()
    zv_pch(${target} zv_pch_fontes)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZV_ALL_LIBS ${target})
endfunction()

# zv_test(<target> [LIBS targets...])
# One test program per tests/ folder, from every .cpp in the calling folder; each test
# is run by CTest as its own process.
function(zv_test target)
  cmake_parse_arguments(ZV "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ZV_LIBS} zv_testsupport GTest::gtest)
  target_compile_options(${target} PRIVATE -Wall -Wno-unused-parameter)
  zv_pch(${target} zv_pch_testes)
  include(GoogleTest)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZV_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data"
               ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
