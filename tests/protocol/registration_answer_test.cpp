// The answer to a registration as the server writes it.
#include <gtest/gtest.h>

#include "protocol/registration_answer.h"

using namespace protocol;

TEST(RegistrationAnswer, LinesOfCodeVersionAndTheLoginCodeWhenThereIsOne) {
    EXPECT_EQ(writeRegistrationAnswer(answercode::unknownUser, 4), "2\n4\n");
    EXPECT_EQ(writeRegistrationAnswer(answercode::wrongPassword, 1), "3\n1\n");
    EXPECT_EQ(writeRegistrationAnswer(answercode::recorded, 12, "0123456789abcdef0123456789abcdef"),
              "0\n12\n0123456789abcdef0123456789abcdef\n");
}
