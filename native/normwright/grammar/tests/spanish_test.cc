#include <gtest/gtest.h>

#include "normwright/grammar/grammar_set.h"

namespace normwright::grammar {
namespace {
namespace spanish_test {

struct Case {
  const char* written;
  const char* spoken;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(es::normalize(c.written), c.spoken) << c.written;
}

TEST(SpanishGrammars, Cardinals) {
  expectReadings({
      {"7", "siete"},
      {"0", "cero"},
      {"1", "uno"},
      {"21", "veintiuno"},
      {"100", "cien"},
      {"101", "ciento uno"},
      {"115", "ciento quince"},
      {"500", "quinientos"},
      {"999", "novecientos noventa y nueve"},
      {"1000", "mil"},
      {"1001", "mil uno"},
      {"10000", "diez mil"},
      {"21000", "veintiún mil"},
      {"31000", "treinta y un mil"},
      {"201000", "doscientos un mil"},
      {"100000", "cien mil"},
      {"1000000", "un millón"},
      {"2.000.000", "dos millones"},
      {"1 000 000", "un millón"},
      {"1,000,000", "un millón"},
      {"21000000", "veintiún millones"},
      {"1000000000", "mil millones"},
      {"1001000000", "mil un millones"},
      {"2500000000", "dos mil quinientos millones"},
      {"1000000000000", "un billón"},
      {"1000001000000", "un billón un millón"},
      {"3000000000000000000", "tres trillones"},
      {"1234567890123456789012345", "uno dos tres cuatro cinco seis siete ocho nueve cero uno dos tres cuatro cinco seis "
                                    "siete ocho nueve cero uno dos tres cuatro cinco"},
      {"-2", "menos dos"},
      {"-1.500", "menos mil quinientos"},
      {"1.5", "uno punto cinco"},
      {"1,000", "una coma cero cero cero"},
      {"007", "cero cero siete"},
      {"123456789012", "ciento veintitrés mil cuatrocientos cincuenta y seis millones setecientos ochenta y nueve mil doce"},
      {"Tengo 15 años y 2 gatos.", "Tengo quince años y dos gatos."},
  });
}

TEST(SpanishGrammars, Decimals) {
  expectReadings({
      {"3,5", "tres coma cinco"},
      {"1,25300", "una coma veinticinco treinta cero"},
      {"0,05", "cero coma cero cinco"},
      {"-3,14", "menos tres coma catorce"},
      {"1.000,5", "mil coma cinco"},
      {"1 millón", "un millón"},
      {"1 000 millones", "mil millones"},
      {"2,5 millones", "dos coma cinco millones"},
      {"21 mil", "veintiún mil"},
  });
}

TEST(SpanishGrammars, Ordinals) {
  expectReadings({
      {"1.º", "primero"},
      {"1.ª", "primera"},
      {"1.er", "primer"},
      {"3era", "tercera"},
      {"3.er", "tercer"},
      {"17.º", "decimoséptimo"},
      {"17.ª", "decimoséptima"},
      {"22.º", "vigésimo segundo"},
      {"31.ᵉʳ", "trigésimo primer"},
      {"900.º", "noningentésimo"},
      {"el 2º piso", "el segundo piso"},
      {"las 3.ªs", "las terceras"},
      {"los 1.ᵒˢ", "los primeros"},
      {"10°", "diez grados"},
  });
}

TEST(SpanishGrammars, Fractions) {
  expectReadings({
      {"1/2", "un medio"},
      {"1/7", "un séptimo"},
      {"2/8", "dos octavos"},
      {"1/1000", "un milésimo"},
      {"3/11", "tres onceavos"},
      {"1/30", "un treintavo"},
      {"2 1/4", "dos y un cuarto"},
      {"2½", "dos y un medio"},
      {"¾", "tres cuartos"},
      {"-1/3", "menos un tercio"},
  });
}

TEST(SpanishGrammars, Dates) {
  expectReadings({
      {"20 de marzo", "veinte de marzo"},
      {"el 1.º de mayo", "el primero de mayo"},
      {"10/10/1989", "diez de octubre de mil novecientos ochenta y nueve"},
      {"01-05-2020", "primero de mayo de dos mil veinte"},
      {"2024-02-29", "veintinueve de febrero de dos mil veinticuatro"},
      {"5 de Enero de 2024", "cinco de enero de dos mil veinticuatro"},
      {"12/2020", "diciembre de dos mil veinte"},
      {"5 ene. 2020", "cinco de enero de dos mil veinte"},
      {"el mar 5", "el mar cinco"},
      {"2023/12/31", "treinta y uno de diciembre de dos mil veintitrés"},
      {"10.000 a. c.", "diez mil antes de cristo"},
      {"300 d.C.", "trescientos después de cristo"},
  });
}

TEST(SpanishGrammars, Times) {
  expectReadings({
      {"1:00", "una"},
      {"24:50", "veinticuatro y cincuenta"},
      {"21:05", "veintiuna y cinco"},
      {"00:10", "cero y diez"},
      {"3:00 utc +1", "tres u t c más uno"},
      {"7:30 p.m.", "siete y treinta p m"},
      {"10:15 am", "diez y quince a m"},
      {"5 pm", "cinco p m"},
      {"12:30:05", "doce y treinta minutos y cinco segundos"},
      {"a las 15:45 h", "a las quince y cuarenta y cinco horas"},
      {"a las 13.30 h", "a las trece y treinta horas"},
  });
}

TEST(SpanishGrammars, Money) {
  expectReadings({
      {"€2 billones", "dos billones de euros"},
      {"1 gtq", "un quetzal"},
      {"3 ₩", "tres wones"},
      {"$1", "un dólar"},
      {"$21", "veintiún dólares"},
      {"5 €", "cinco euros"},
      {"5€", "cinco euros"},
      {"$2,50", "dos dólares con cincuenta centavos"},
      {"$2.50", "dos dólares con cincuenta centavos"},
      {"1,01 €", "un euro con un céntimo"},
      {"$0,99", "noventa y nueve centavos"},
      {"0,50 €", "cincuenta céntimos"},
      {"0 €", "cero euros"},
      {"€1.000.000", "un millón de euros"},
      {"2.500.000 €", "dos millones quinientos mil euros"},
      {"£200", "doscientas libras"},
      {"£1", "una libra"},
      {"10 MXN", "diez pesos mexicanos"},
      {"200 sek", "doscientas coronas suecas"},
      {"1,50 ₺", "una coma cincuenta liras turcas"},
      {"£1,01", "una libra con un penique"},
      {"$5,00", "cinco dólares"},
      {"2,5 €", "dos coma cinco euros"},
      {"$1,500", "mil quinientos dólares"},
      {"$1,234.56", "mil doscientos treinta y cuatro dólares con cincuenta y seis centavos"},
      {"$1.234,56", "mil doscientos treinta y cuatro dólares con cincuenta y seis centavos"},
      {"€1,5 millones", "una coma cinco millones de euros"},
      {"$5 mil", "cinco mil dólares"},
      {"Cuesta $5, más o menos.", "Cuesta cinco dólares, más o menos."},
  });
}

TEST(SpanishGrammars, Measures) {
  expectReadings({
      {"-8,52 %", "menos ocho coma cincuenta y dos por ciento"},
      {"50%", "cincuenta por ciento"},
      {"el 1%", "el uno por ciento"},
      {"21 %", "veintiuno por ciento"},
      {"180 psi", "ciento ochenta p s i"},
      {"3 h", "tres horas"},
      {"1 h", "una hora"},
      {"1 km", "un kilómetro"},
      {"21 km", "veintiún kilómetros"},
      {"200 t", "doscientas toneladas"},
      {"2,5 kg", "dos coma cinco kilogramos"},
      {"5km/h", "cinco kilómetros por hora"},
      {"20 °C", "veinte grados celsius"},
      {"100 m²", "cien metros cuadrados"},
      {"500 gr", "quinientos gramos"},
      {"1 ppm", "una parte por millón"},
      {"de 3 a 5", "de tres a cinco"},
      {"el 2020 ha sido", "el dos mil veinte ha sido"},
  });
}

TEST(SpanishGrammars, Telephones) {
  expectReadings({
      {"+1-123-123-5678", "más uno uno dos tres uno dos tres cinco seis siete ocho"},
      {"+34 912 345 678", "más tres cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"(55) 1234-5678", "cinco cinco uno dos tres cuatro cinco seis siete ocho"},
      {"(+34) 912 345 678", "más tres cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"+1 (555) 123-4567", "más uno cinco cinco cinco uno dos tres cuatro cinco seis siete"},
      {"0-800-hermano", "cero ochocientos hermano"},
      {"91 234 56 78", "nueve uno dos tres cuatro cinco seis siete ocho"},
      {"612-34-56-78", "seis uno dos tres cuatro cinco seis siete ocho"},
      {"123.123.0.40", "doce tres punto uno dos tres punto cero punto cuatro cero"},
      {"tel. 555-1234", "teléfono cinco cinco cinco uno dos tres cuatro"},
      // A range of years is no telephone number, nor is a number grouped by thousands an address.
      {"1990-2000", "mil novecientos noventa-dos mil"},
      {"1.000.000.000", "mil millones"},
      // Nor does a number end inside a run of digits to let another token begin there.
      {"1/10000", "uno/diez mil"},
  });
}

TEST(SpanishGrammars, Electronic) {
  expectReadings({
      {"@jensen", "arroba j e n s e n"},
      {"escribe a @ana", "escribe a arroba a n a"},
      {"a:@b", "a:@b"},
      {"https://www.abc.com", "h t t p s dos puntos barra barra w w w punto a b c punto com"},
      {"abc@gmail.com", "a b c arroba g m a i l punto com"},
      {"ABC@GMAIL.COM", "a b c arroba g m a i l punto com"},
      {"www.abc.es/ayuda", "w w w punto a b c punto e s barra a y u d a"},
      {"info@empresa.com.mx", "i n f o arroba e m p r e s a punto com punto m x"},
      {"visita brettspielversand.de", "visita b r e t t s p i e l v e r s a n d punto d e"},
  });
}

TEST(SpanishGrammars, Abbreviations) {
  expectReadings({
      {"sr. rodriguez", "señor rodriguez"},
      {"Sra. López", "señora López"},
      {"pza.", "plaza"},
      {"el dr.", "el doctor"},
      {"libros, revistas, etc.", "libros, revistas, etcétera"},
  });
}

TEST(SpanishGrammars, TextWithoutNumbersComesBackAsWritten) {
  for (const char* text : {"¿Qué tal? ¡Muy bien!", "aalbaek", "el niño (pequeño) -- «dijo» sí; no: fin.",
                           "a+b=c [x] {y} <z> #tema", "¿Sí?... >> fin", ""}) {
    EXPECT_EQ(es::normalize(text), text) << text;
  }
}

}  // namespace spanish_test
}  // namespace
}  // namespace normwright::grammar
