#include <gtest/gtest.h>

#include "base/StrResUnit.h"
#include "platform/Cp1251.h"

// The catalogue is cp1251; these texts carry a Latin letter among the Cyrillic ones on purpose.
TEST(Catalogue, IsCp1251WithItsTwoLatinLetters) {
  EXPECT_EQ(msgError, "\xC3\xF0\xE5\xF8\xEA\xE0");
  EXPECT_EQ(msgRecieptNotFound.substr(msgRecieptNotFound.size() - 11),
            " e \xED\xE0\xEC\xE5\xF0\xE5\xED\xE0");
  EXPECT_EQ(msgExceedsCash.back(), 'o');
  EXPECT_EQ(msgCashOnly, platform::Cp("Може да се сторнира само в брой.") + "\r" +
                             platform::Cp("Моля, потвърдете"));
  EXPECT_EQ(msgPaidSum.back(), ' ');
}
