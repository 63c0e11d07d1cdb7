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
      {"1,000", "uno coma cero cero cero"},
      {"007", "cero cero siete"},
      {"123456789012", "ciento veintitrés mil cuatrocientos cincuenta y seis millones setecientos ochenta y nueve mil doce"},
      {"Tengo 15 años y 2 gatos.", "Tengo quince años y dos gatos."},
  });
}

TEST(SpanishGrammars, Decimals) {
  expectReadings({
      {"3,5", "tres coma cinco"},
      {"1,25300", "uno coma veinticinco treinta cero"},
      // Three decimals are one number; longer ones go two by two.
      {"5.002,132", "cinco mil dos coma ciento treinta y dos"},
      {"3,005", "tres coma cero cero cinco"},
      {"2,33302 millones", "dos coma treinta y tres treinta dos millones"},
      // Before a scale word the last decimal agrees with it, the whole part does not.
      {"1,53321 millones", "uno coma cincuenta y tres treinta y dos un millones"},
      {"3.001 millones", "tres mil un millones"},
      // A number and letters joined by a hyphen.
      {"1,2-a", "uno coma dos a"},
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
      {"22.º", "vigesimosegundo"},
      {"11.ᵉʳ", "decimoprimer"},
      {"21.ª", "vigesimoprimera"},
      {"28º", "vigesimoctavo"},
      {"28°", "vigesimoctavo"},
      {"31.ᵉʳ", "trigésimo primer"},
      {"134.º", "centésimo trigésimo cuarto"},
      {"900.º", "noningentésimo"},
      {"1.001.ᵉʳ", "milésimo primer"},
      {"1 000.º", "milésimo"},
      {"2000.º", "dosmilésimo"},
      {"100 000.º", "cienmilésimo"},
      {"2.500.ª", "dosmilésima quingentésima"},
      {"el 2º piso", "el segundo piso"},
      {"las 3.ªs", "las terceras"},
      {"las 21.ªs", "las vigesimoprimeras"},
      {"los 1.ᵒˢ", "los primeros"},
      // Roman numerals in capitals, feminine after "la"; sizes and words stay.
      {"V", "quinto"},
      {"Carlos V", "Carlos quinto"},
      {"Juan Pablo II", "Juan Pablo segundo"},
      {"la II Guerra Mundial", "la segunda Guerra Mundial"},
      {"XIX", "decimonoveno"},
      {"talla XL", "talla XL"},
      {"I love you", "I love you"},
      {"el IVA", "el IVA"},
      {"un CD", "un CD"},
      {"Xi Jinping es el actual presidente de China.", "Xi Jinping es el actual presidente de China."},
  });
}

TEST(SpanishGrammars, Fractions) {
  expectReadings({
      {"1/2", "un medio"},
      {"1/7", "un séptimo"},
      {"2/8", "dos octavos"},
      {"1/1000", "un milésimo"},
      {"3/11", "tres onceavos"},
      {"1/16", "un dieciseisavo"},
      {"1/30", "un treintavo"},
      {"1/41", "un cuarentaiunavo"},
      {"21/30", "veintiún treintavos"},
      {"1/400", "un cuadringentésimo"},
      {"1/10000", "un diezmilésimo"},
      {"1/1.000.000", "un millonésimo"},
      {"7/2000", "siete dosmilésimos"},
      // Denominators without a word of their own.
      {"1/101", "uno sobre ciento uno"},
      {"1/1234", "uno sobre mil doscientos treinta y cuatro"},
      {"3/1100", "tres sobre mil cien"},
      {"⅖", "dos quintos"},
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
      {"1 enero", "primero de enero"},
      {"5 febrero", "cinco de febrero"},
      {"junio 21 2021", "veintiuno de junio de dos mil veintiuno"},
      {"junio 21, 2021", "veintiuno de junio de dos mil veintiuno"},
      // Day and month alone when one of them has a leading zero; else a fraction.
      {"20/03", "veinte de marzo"},
      {"5/06", "cinco de junio"},
      {"20/3", "veinte tercios"},
      {"siglo xix", "siglo diecinueve"},
      {"el Siglo XX", "el Siglo veinte"},
      {"s. XV", "siglo quince"},
      {"siglos XIX y XX", "siglos diecinueve y veinte"},
      {"siglo x ec", "siglo diez era común"},
      {"siglo III a. C.", "siglo tres antes de cristo"},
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
      {"01:00", "una"},
      {"1.00", "una"},
      {"3.14", "tres punto catorce"},
      {"3.14 h", "tres y catorce"},
      {"1.00 h", "una"},
      {"24:50", "veinticuatro y cincuenta"},
      {"21:05", "veintiuna y cinco"},
      {"00:10", "cero y diez"},
      {"3:00 utc +1", "tres u t c más uno"},
      {"7:30 p.m.", "siete y media de la tarde"},
      {"10:15 am", "diez y cuarto de la mañana"},
      {"1.00 a.m.", "una de la mañana"},
      {"5 pm", "cinco de la tarde"},
      {"5:02 p.m pst", "cinco y dos de la tarde p s t"},
      {"3:00 p.m. pyt", "tres de la tarde hora estándar de paraguay"},
      {"2:00 pm gmt-4:30", "dos de la tarde g m t menos cuatro treinta"},
      {"12:30:05", "doce y treinta minutos y cinco segundos"},
      {"12:00:00 gmt", "doce g m t"},
      {"a las 15:45 h", "a las quince y cuarenta y cinco"},
      {"a las 15:45 horas", "a las quince y cuarenta y cinco horas"},
      {"a las 13.30 h", "a las trece y media"},
      {"2 h 30 min", "dos y media"},
      {"3 h", "tres horas"},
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
      {"$2,50", "dos dólares cincuenta centavos"},
      {"$2.50", "dos dólares cincuenta centavos"},
      {"1,01 €", "un euro un céntimo"},
      {"$0,1", "diez centavos"},
      {"$0,99", "noventa y nueve centavos"},
      {"0,50 €", "cincuenta céntimos"},
      {"0 €", "cero euros"},
      {"€1.000.000", "un millón de euros"},
      {"2.500.000 €", "dos millones quinientos mil euros"},
      {"£200", "doscientas libras"},
      {"£1", "una libra"},
      // A scale word is masculine: what comes before it does not agree with the currency.
      {"£200.000.001", "doscientos millones una libras"},
      {"£200.000", "doscientas mil libras"},
      {"£1.000.000", "un millón de libras"},
      {"nio21", "veintiuna córdobas"},
      {"nio21,1 millones", "veintiuno coma un millones de córdobas"},
      {"1 hnl", "un lempira"},
      {"¥12,05", "doce yenes cinco centavos"},
      {"4 ttd", "cuatro dólares de trinidad y tobago"},
      {"5 us$", "cinco dólares estadounidenses"},
      {"6 fr", "seis francos"},
      {"1 ₧", "una peseta"},
      {"2 rs", "dos rupias"},
      {"q50,10", "cincuenta quetzales diez centavos"},
      {"21 libras", "veintiuna libras"},
      {"2 millones de dólares", "dos millones de dólares"},
      {"50 ¢", "cincuenta centavos"},
      {"10 MXN", "diez pesos mexicanos"},
      {"200 sek", "doscientas coronas suecas"},
      {"1,50 ₺", "una lira turca cincuenta centavos"},
      {"£1,01", "una libra un penique"},
      {"$5,00", "cinco dólares"},
      {"2,5 €", "dos euros cincuenta céntimos"},
      {"2,5005 €", "dos coma cincuenta cero cinco euros"},
      {"$1,500", "mil quinientos dólares"},
      {"$1,234.56", "mil doscientos treinta y cuatro dólares cincuenta y seis centavos"},
      {"$1.234,56", "mil doscientos treinta y cuatro dólares cincuenta y seis centavos"},
      {"€1,5 millones", "uno coma cinco millones de euros"},
      {"$5 mil", "cinco mil dólares"},
      {"$1 mil", "mil dólares"},
      {"€1 mil millones", "mil millones de euros"},
      {"$1 millón", "un millón de dólares"},
      {"$2.5 millones", "dos coma cinco millones de dólares"},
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
      {"245 mph", "doscientas cuarenta y cinco millas por hora"},
      {"3 kph", "tres kilómetros por hora"},
      {"1,01 mph", "una coma cero una millas por hora"},
      {"1,01 km", "uno coma cero un kilómetros"},
      {"200.000.000 t", "doscientos millones de toneladas"},
      {"-8° c", "menos ocho grados centígrados"},
      // A fraction of a unit.
      {"3 3/5 m", "tres y tres quintos de metro"},
      {"1 3/5 mph", "una y tres quintos de milla por hora"},
      {"3/4 kg", "tres cuartos de kilogramo"},
      {"1/2 mm", "medio milímetro"},
      {"1/2 h", "media hora"},
      {"3 1/2 %", "tres y un medio por ciento"},
      {"de 3 a 5", "de tres a cinco"},
      {"el 2020 ha sido", "el dos mil veinte ha sido"},
  });
}

TEST(SpanishGrammars, Telephones) {
  expectReadings({
      {"+1-123-123-5678", "más uno uno dos tres uno dos tres cinco seis siete ocho"},
      // The country code is a number.
      {"+34 912 345 678", "más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"+58 (123) 123-5678 ext. 12",
       "más cincuenta y ocho uno dos tres uno dos tres cinco seis siete ocho extensión uno dos"},
      {"+58 (123) 123-5678-12",
       "más cincuenta y ocho uno dos tres uno dos tres cinco seis siete ocho extensión uno dos"},
      {"(55) 1234-5678", "cinco cinco uno dos tres cuatro cinco seis siete ocho"},
      {"(+34) 912 345 678", "más treinta y cuatro nueve uno dos tres cuatro cinco seis siete ocho"},
      {"+1 (555) 123-4567", "más uno cinco cinco cinco uno dos tres cuatro cinco seis siete"},
      {"0-800-hermano", "cero ochocientos hermano"},
      {"91 234 56 78", "nueve uno dos tres cuatro cinco seis siete ocho"},
      {"612-34-56-78", "seis uno dos tres cuatro cinco seis siete ocho"},
      {"123.123.0.40", "uno dos tres punto uno dos tres punto cero punto cuatro cero"},
      {"tel. 555-1234", "teléfono cinco cinco cinco uno dos tres cuatro"},
      // A range of years is no telephone number, nor is a number grouped by thousands an address.
      {"1990-2000", "mil novecientos noventa-dos mil"},
      {"1.000.000.000", "mil millones"},
      // Nor does a number end inside a run of digits to let another token begin there.
      {"1/1000000000000", "uno/un billón"},
      // Nor after a word that ends in a digit: no digit of "41,459.00" is split off into "0 km³".
      {"41,459.00 km³", "cuarenta y uno coma cuatrocientos cincuenta y nueve.cero cero km³"},
      {"$1.0005 h", "$uno punto cero cero cero cinco h"},
  });
}

TEST(SpanishGrammars, Electronic) {
  expectReadings({
      {"@jensen", "arroba j e n s e n"},
      {"escribe a @ana", "escribe a arroba a n a"},
      {"a:@b", "a:@b"},
      {"https://www.abc.com", "h t t p s dos puntos barra barra w w w punto a b c punto com"},
      // The large mail and web services are said as words; any host after the "@".
      {"abc@gmail.com", "a b c arroba gmail punto com"},
      {"ABC@GMAIL.COM", "a b c arroba gmail punto com"},
      {"abc@gmail.abc", "a b c arroba gmail punto a b c"},
      {"nvidia.com/1|2", "nvidia punto com barra uno barra vertical dos"},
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
      {"182 esq. toledo", "ciento ochenta y dos esquina toledo"},
      {"el dr.", "el doctor"},
      {"libros, revistas, etc.", "libros, revistas, etcétera"},
  });
}

// Every amount of every kind with a currency or a unit is read whole: no token is dropped because
// no agreement fits it, and no digit is left.
TEST(SpanishGrammars, AmountsWithCurrenciesAndUnitsAreReadWhole) {
  const std::vector<std::string> amounts = {"1", "21", "200", "201", "1,5", "0,01", "2,50", "1.000.001",
                                            "1 millón", "3 millones", "1,5 millones", "1 mil", "1,2345"};
  for (const char* currency : {"$", "€", "£", "¥", "₩", "₹", "usd", "eur", "gbp", "mxn", "nio", "hnl", "chf",
                               "kr", "sek", "ttd", "us$", "q", "₧", "rs", "fr", "S/.", "R$", "₺"}) {
    for (const auto& amount : amounts) {
      for (const std::string& text : {amount + " " + currency, currency + amount}) {
        const std::string spoken = es::normalize(text);
        EXPECT_FALSE(spoken.empty()) << text;
        EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
      }
    }
  }
  for (const char* unit : {"km", "m", "t", "h", "mph", "%", "°C", "° c", "kg", "psi", "rpm", "ppm", "m²"}) {
    for (const std::string amount : {"1", "21", "200", "201", "1,01", "3 1/2", "1/2", "1.000.000", "-1"}) {
      const std::string text = amount + " " + unit;
      const std::string spoken = es::normalize(text);
      EXPECT_FALSE(spoken.empty()) << text;
      EXPECT_EQ(spoken.find_first_of("0123456789"), std::string::npos) << text << " -> " << spoken;
    }
  }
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
