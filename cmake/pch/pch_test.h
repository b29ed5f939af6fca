// Precompiled for the test programs: the window set, GoogleTest and QTest.
#pragma once
#include "pch_widgets.h"
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
