# The question bank and the results in and out of files (Moodle GIFT and XML,
# CSV and XLSX): a library without the GUI, shared by the screens' menus and
# the commands courseshell-bank and courseshell-results.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

add_library(exchange STATIC
  exchange/BankQuestion.h
  exchange/ImportReport.h exchange/ImportReport.cpp
  exchange/FileText.h exchange/FileText.cpp
  exchange/HtmlText.h exchange/HtmlText.cpp
  exchange/SourceQuestion.h exchange/SourceQuestion.cpp
  exchange/GiftReader.h exchange/GiftReader.cpp
  exchange/MoodleXmlReader.h exchange/MoodleXmlReader.cpp
  exchange/QuestionWriters.h exchange/QuestionWriters.cpp
  exchange/QuestionExchange.h exchange/QuestionExchange.cpp
  exchange/ResultsExport.h exchange/ResultsExport.cpp
  exchange/TestStatistics.h exchange/TestStatistics.cpp
)
target_link_libraries(exchange PUBLIC coursedata platform_db PkgConfig::XLSXWRITER)
target_link_libraries(shellcore PUBLIC exchange)

add_executable(courseshell-bank exchange/bank_main.cpp)
target_link_libraries(courseshell-bank PRIVATE exchange)
add_executable(courseshell-results exchange/results_main.cpp)
target_link_libraries(courseshell-results PRIVATE exchange)
install(TARGETS courseshell-bank courseshell-results RUNTIME DESTINATION bin)
